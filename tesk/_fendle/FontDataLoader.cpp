// The font commands of the descriptor language: layers, images, glyph widths, rectangles, offsets, kerning.
#include "tesk/_fendle/FontDataLoader.h"

#include "tesk/_fendle/Image.h"
#include "tesk/core/TRect.h"
#include "tesk/core/TeskCommon.h"

namespace Fendle {

namespace {

// IsList alone decides the type of an element, so the cast is valid once it returns false. Callers
// use the null result to detect a list where a word is needed.
const SingleDataElement* AsWord(const DataElement& element)
{
    return element.IsList() ? nullptr : &static_cast<const SingleDataElement&>(element);
}

// Changes ASCII letters only, so the bytes of a multi-byte UTF-8 character pass through untouched.
// Command, layer and definition names all go through here, which makes their lookup independent of
// case.
std::string Upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The code of the space glyph added after every character list.
constexpr uint32_t kSpace = 32;

} // namespace

// The path is copied from the data here, so the data must hold its path before the loader is
// built. FontData::Load sets it first for that reason, and LayerSetImage later resolves image
// names against it.
FontDataLoader::FontDataLoader(FontData& data, bool utf8)
    : DescParser(kSemicolonEndsCommand), mPath(data.mPath), mUtf8(utf8),
      mDecode(utf8 ? &FontData::DecodeUtf8 : &FontData::DecodeSingleByte), mData(data)
{
    mData.mUtf8 = utf8;
}

// An empty result means nothing is lacking. One layer with a glyph is enough, even if the others
// have none.
std::string FontDataLoader::Lacking() const
{
    if (mData.mLayers.empty())
        return "no layer is made (CreateLayer makes one), so the font would show nothing";
    for (const boost::intrusive_ptr<FontLayer>& layer : mData.mLayers) {
        if (!layer->mGlyphs.empty())
            return {};
    }
    return "no layer holds a glyph (LayerSetImageMap gives them), so the font would show nothing";
}

// The table is built once, on the first call, and shared by all loaders. Keys must be upper case
// because HandleCommand converts the word before looking it up.
const std::map<std::string, std::pair<FontDataLoader::CommandFunction, size_t>>& FontDataLoader::Commands()
{
    // Element counts include the command word.
    static const std::map<std::string, std::pair<CommandFunction, size_t>> commands = {
        {"ENCODING", {&FontDataLoader::Encoding, 2}},
        {"SETDEFAULTPOINTSIZE", {&FontDataLoader::SetDefaultPointSize, 2}},
        {"CREATELAYER", {&FontDataLoader::CreateLayer, 2}},
        {"CREATELAYERFROM", {&FontDataLoader::CreateLayerFrom, 0}},
        {"LAYERSETIMAGE", {&FontDataLoader::LayerSetImage, 3}},
        {"LAYERSETOFFSET", {&FontDataLoader::LayerSetOffset, 3}},
        {"LAYERSETPOINTSIZE", {&FontDataLoader::LayerSetPointSize, 3}},
        {"LAYERPOINTRANGE", {&FontDataLoader::LayerPointRange, 4}},
        {"LAYERSETHEIGHT", {&FontDataLoader::LayerSetHeight, 3}},
        {"LAYERSETASCENT", {&FontDataLoader::LayerSetAscent, 3}},
        {"LAYERSETASCENTPADDING", {&FontDataLoader::LayerSetAscentPadding, 3}},
        {"LAYERSETLINESPACINGOFFSET", {&FontDataLoader::LayerSetLineSpacingOffset, 3}},
        {"LAYERSETSPACING", {&FontDataLoader::LayerSetSpacing, 3}},
        {"LAYERSETCOLORMULT", {&FontDataLoader::LayerSetColorMult, 3}},
        {"LAYERSETCOLORADD", {&FontDataLoader::LayerSetColorAdd, 3}},
        {"LAYERSETCHARWIDTHS", {&FontDataLoader::LayerSetCharWidths, 4}},
        {"LAYERSETIMAGEMAP", {&FontDataLoader::LayerSetImageMap, 4}},
        {"LAYERSETCHAROFFSETS", {&FontDataLoader::LayerSetCharOffsets, 4}},
        {"LAYERSETKERNINGPAIRS", {&FontDataLoader::LayerSetKerningPairs, 4}},
    };
    return commands;
}

int FontDataLoader::HandleCommand(ListDataElement& command)
{
    auto found = Commands().find(Upper(AsWord(*command.mElements[0])->mWord));
    if (found == Commands().end())
        return kUnknownCommand;
    const auto [function, count] = found->second;
    // The handlers index their arguments without checking the size, so the count has to be
    // verified before the call. LayerSetOffset, for example, expects 3 elements: the command word,
    // the layer and the offset list. A count of 0 in the table turns the check off.
    if (count != 0 && command.mElements.size() != count)
        return kParameterCount;
    return (this->*function)(command.mElements);
}

// Fails on a list and on a word that ParseInt rejects. Definitions are not looked up, so a number
// must be written out in place.
int FontDataLoader::ReadNumber(const DataElement& element, int& out) const
{
    const SingleDataElement* word = AsWord(element);
    if (word == nullptr || !ParseInt(nstd::string(word->mWord.c_str()), out))
        return kParameterFormat;
    return kOk;
}

// Accepts a list written in place or a word that names a defined list. An unknown name, or one
// defined as a plain word, gives null. The pointer is borrowed from the element or the definition,
// so the caller must not delete it.
const ListDataElement* FontDataLoader::ReadList(const DataElement& element) const
{
    const DataElement* list = &element;
    if (const SingleDataElement* word = AsWord(element))
        list = FindDefinition(Upper(word->mWord));
    return list != nullptr && list->IsList() ? static_cast<const ListDataElement*>(list) : nullptr;
}

int FontDataLoader::ReadNumberList(const DataElement& element, std::vector<int>& out) const
{
    const ListDataElement* list = ReadList(element);
    if (list == nullptr)
        return kParameterFormat;
    // Sizing the output first drops its old contents and lets each number be written straight into
    // its slot. An empty list succeeds with an empty result, so callers that need a fixed count
    // check the size themselves.
    out.assign(list->mElements.size(), 0);
    for (size_t i = 0; i < out.size(); ++i) {
        if (ReadNumber(*list->mElements[i], out[i]) != kOk)
            return kParameterFormat;
    }
    return kOk;
}

int FontDataLoader::ReadText(const DataElement& element, std::string& out) const
{
    const SingleDataElement* word = AsWord(element);
    if (word == nullptr)
        return kParameterFormat;
    // A word defined as another word is replaced by that word, one level deep. If it has no
    // definition, or is defined as a list, its own text is used.
    const SingleDataElement* defined = nullptr;
    if (const DataElement* definition = FindDefinition(Upper(word->mWord)))
        defined = AsWord(*definition);
    out = Unquote(defined != nullptr ? defined->mWord : word->mWord);
    return kOk;
}

int FontDataLoader::ReadLayer(const DataElement& element, FontLayer*& layer)
{
    const SingleDataElement* word = AsWord(element);
    if (word == nullptr)
        return kParameterFormat;
    // FindLayer compares names exactly, and CreateLayer stores them in upper case, so the name
    // must be converted here too.
    layer = mData.FindLayer(Upper(word->mWord));
    if (layer == nullptr) {
        Error("Undefined Layer");
        return kParameterFormat;
    }
    return kOk;
}

// Uses the current encoding and ignores whatever follows the first character: the text "AB" gives
// 65.
uint32_t FontDataLoader::FirstCharacter(const std::string& text) const
{
    int count = 0;
    return mDecode(text.c_str(), count);
}

// A named list is turned into glyphs once per layer: one per character, then one space.
// A list written in place gets glyphs of its own each time.
int FontDataLoader::ReadCharList(FontLayer& layer, const DataElement& element, GlyphRun& run)
{
    const ListDataElement* list = ReadList(element);
    if (list == nullptr)
        return kParameterFormat;
    // The layer pointer stays null for a list written in place, which later tells that the run
    // must not be remembered.
    std::pair<FontLayer*, std::string> key;
    if (const SingleDataElement* word = AsWord(element)) {
        key = {&layer, Upper(word->mWord)};
        // Reusing the run makes separate commands meet on the same glyphs. If LayerSetCharWidths
        // and LayerSetImageMap name the same list, the second fills in the rectangles of the
        // glyphs that the first gave widths, instead of appending new ones.
        auto known = mCharLists.find(key);
        if (known != mCharLists.end()) {
            run = known->second;
            return kOk;
        }
    }
    // All codes are gathered before the layer is touched, so a nested list among the items fails
    // without leaving half a run behind.
    std::vector<uint32_t> codes;
    for (const std::unique_ptr<DataElement>& item : list->mElements) {
        const SingleDataElement* text = AsWord(*item);
        if (text == nullptr)
            return kParameterFormat;
        codes.push_back(FirstCharacter(text->mWord));
    }
    // The run is taken before the space is added, so its count covers the listed characters only.
    // With 10 glyphs in the layer and 3 characters in the list, the run is {10, 3}, the space
    // lands at index 13 and the next list starts at 14.
    run = {static_cast<int>(layer.mGlyphs.size()), static_cast<int>(codes.size())};
    codes.push_back(kSpace);
    for (uint32_t code : codes) {
        FontLayer::Glyph glyph;
        glyph.code = code;
        layer.mGlyphs.push_back(glyph);
    }
    if (key.first != nullptr)
        mCharLists[key] = run;
    return kOk;
}

int FontDataLoader::ReadColor(const DataElement& element, Ovek::Color& color) const
{
    // A word without a definition is read as one packed number. A defined word or a list in place
    // goes on to be read as separate channels.
    if (const SingleDataElement* word = AsWord(element); word != nullptr && FindDefinition(Upper(word->mWord)) == nullptr) {
        int packed = 0;
        if (ReadNumber(element, packed) != kOk)
            return kParameterFormat;
        color = Ovek::Color(static_cast<uint32_t>(packed));
        return kOk;
    }
    std::vector<int> channels;
    if (ReadNumberList(element, channels) != kOk)
        return kParameterFormat;
    // Only a list of four channels changes the color. Any other length leaves it as it was and
    // still returns kOk.
    if (channels.size() == 4)
        color = Ovek::Color(channels[0], channels[1], channels[2], channels[3]);
    return kOk;
}

int FontDataLoader::Encoding(const Arguments& arguments)
{
    std::string name;
    if (ReadText(*arguments[1], name) != kOk)
        return kParameterFormat;
    name = Upper(name);
    if (name == "UTF8" || name == "UTF-8")
        mUtf8 = true;
    else if (name == "ASCI" || name == "ASCII")
        mUtf8 = false;
    else
        return kParameterFormat;
    // The flag goes back into the data because FontData::Finalize picks the font's decoder from it
    // after loading.
    mData.mUtf8 = mUtf8;
    // Lists already turned into glyphs keep the codes they were decoded to, so this command
    // affects only the character lists and kerning pairs that follow it.
    mDecode = mUtf8 ? &FontData::DecodeUtf8 : &FontData::DecodeSingleByte;
    return kOk;
}

int FontDataLoader::SetDefaultPointSize(const Arguments& arguments)
{
    return ReadNumber(*arguments[1], mData.mDefaultPointSize);
}

int FontDataLoader::CreateLayer(const Arguments& arguments)
{
    std::string name;
    if (ReadText(*arguments[1], name) != kOk)
        return kParameterFormat;
    name = Upper(name);
    // A duplicate name is reported, but the command still counts as handled and the existing layer
    // keeps its contents.
    if (mData.FindLayer(name) != nullptr) {
        Error("Layer Already Exists");
        return kOk;
    }
    // The vector's intrusive_ptr takes over the new layer, so the raw pointers that FindLayer
    // hands out remain valid while the layer stays in the list.
    mData.mLayers.push_back(new FontLayer(&mData, name));
    return kOk;
}

int FontDataLoader::CreateLayerFrom(const Arguments&)
{
    return kUnknownCommand;
}

int FontDataLoader::LayerSetImage(const Arguments& arguments)
{
    FontLayer* layer = nullptr;
    std::string name;
    if (int result = ReadLayer(*arguments[1], layer); result != kOk)
        return result;
    if (ReadText(*arguments[2], name) != kOk)
        return kParameterFormat;
    // Image names are relative to the folder of the descriptor. Without a folder the name is used
    // as it stands.
    tesk::vfs::Path folder = mPath.Folder();
    tesk::vfs::Path imagePath = folder.empty() ? tesk::vfs::Path(name.c_str()) : tesk::vfs::Path(folder / name.c_str());
    // The result is stored before it is tested, so a failed load also removes the layer's earlier
    // image, and LayerSetImageMap then refuses to run.
    layer->mImage = Image::GetImage(imagePath.Text());
    if (!layer->mImage) {
        Error("Failed to Load Image");
        return kReported;
    }
    return kOk;
}

int FontDataLoader::LayerSetOffset(const Arguments& arguments)
{
    FontLayer* layer = nullptr;
    std::vector<int> offset;
    if (int result = ReadLayer(*arguments[1], layer); result != kOk)
        return result;
    // The size is checked before either field is written, so a malformed offset leaves the layer
    // unchanged.
    if (ReadNumberList(*arguments[2], offset) != kOk || offset.size() != 2)
        return kParameterFormat;
    layer->mOffsetX = offset[0];
    layer->mOffsetY = offset[1];
    return kOk;
}

// The pointer to member lets all the single-number layer commands share one body. ReadNumber
// writes directly into the chosen field of the layer that was found.
int FontDataLoader::SetLayerNumber(const Arguments& arguments, int FontLayer::*field)
{
    FontLayer* layer = nullptr;
    if (int result = ReadLayer(*arguments[1], layer); result != kOk)
        return result;
    return ReadNumber(*arguments[2], layer->*field);
}

int FontDataLoader::LayerSetPointSize(const Arguments& arguments)
{
    return SetLayerNumber(arguments, &FontLayer::mPointSize);
}

int FontDataLoader::LayerPointRange(const Arguments& arguments)
{
    FontLayer* layer = nullptr;
    int minimum = 0;
    int maximum = 0;
    if (int result = ReadLayer(*arguments[1], layer); result != kOk)
        return result;
    // Both bounds are read into locals first, so a bad maximum cannot leave the layer with only a
    // new minimum. Their order is not checked.
    if (ReadNumber(*arguments[2], minimum) != kOk || ReadNumber(*arguments[3], maximum) != kOk)
        return kParameterFormat;
    layer->mPointMin = minimum;
    layer->mPointMax = maximum;
    return kOk;
}

int FontDataLoader::LayerSetHeight(const Arguments& arguments)
{
    return SetLayerNumber(arguments, &FontLayer::mHeight);
}

int FontDataLoader::LayerSetAscent(const Arguments& arguments)
{
    return SetLayerNumber(arguments, &FontLayer::mAscent);
}

int FontDataLoader::LayerSetAscentPadding(const Arguments& arguments)
{
    return SetLayerNumber(arguments, &FontLayer::mAscentPadding);
}

int FontDataLoader::LayerSetLineSpacingOffset(const Arguments& arguments)
{
    return SetLayerNumber(arguments, &FontLayer::mLineSpacingOffset);
}

int FontDataLoader::LayerSetSpacing(const Arguments& arguments)
{
    return SetLayerNumber(arguments, &FontLayer::mSpacing);
}

int FontDataLoader::LayerSetColorMult(const Arguments& arguments)
{
    FontLayer* layer = nullptr;
    if (int result = ReadLayer(*arguments[1], layer); result != kOk)
        return result;
    return ReadColor(*arguments[2], layer->mColorMult);
}

int FontDataLoader::LayerSetColorAdd(const Arguments& arguments)
{
    FontLayer* layer = nullptr;
    if (int result = ReadLayer(*arguments[1], layer); result != kOk)
        return result;
    return ReadColor(*arguments[2], layer->mColorAdd);
}

// The layer must be found first, because the character list is turned into glyphs inside it. Those
// glyphs, and the remembered run of a named list, stay in place even if the values turn out to be
// missing or of the wrong count.
int FontDataLoader::ReadGlyphValues(const Arguments& arguments, FontLayer*& layer, GlyphRun& run,
                                    const ListDataElement*& values)
{
    if (int result = ReadLayer(*arguments[1], layer); result != kOk)
        return result;
    if (ReadCharList(*layer, *arguments[2], run) != kOk)
        return kParameterFormat;
    values = ReadList(*arguments[3]);
    if (values == nullptr)
        return kParameterFormat;
    // The trailing space is not part of the run, so a list of 26 characters needs exactly 26
    // values.
    return static_cast<int>(values->mElements.size()) == run.second ? kOk : kSizeMismatch;
}

int FontDataLoader::LayerSetCharWidths(const Arguments& arguments)
{
    FontLayer* layer = nullptr;
    GlyphRun run;
    const ListDataElement* values = nullptr;
    if (int result = ReadGlyphValues(arguments, layer, run, values); result != kOk)
        return result;
    for (int i = 0; i < run.second; ++i) {
        int width = 0;
        if (ReadNumber(*values->mElements[i], width) != kOk)
            return kParameterFormat;
        // Only the low 16 bits are kept, so 65537 becomes 1. Widths are stored one by one, and
        // those before a malformed value remain set.
        layer->mGlyphs[run.first + i].advance = width & 0xFFFF;
    }
    return kOk;
}

int FontDataLoader::LayerSetImageMap(const Arguments& arguments)
{
    FontLayer* layer = nullptr;
    GlyphRun run;
    const ListDataElement* values = nullptr;
    if (int result = ReadGlyphValues(arguments, layer, run, values); result != kOk)
        return result;
    // Each rectangle is checked against the image, so LayerSetImage has to come before this
    // command. The error is already given here, hence kReported.
    if (!layer->mImage) {
        Error("Layer image not set");
        return kReported;
    }
    int mapHeight = 0;
    for (int i = 0; i < run.second; ++i) {
        std::vector<int> rect;
        if (ReadNumberList(*values->mElements[i], rect) != kOk || rect.size() != 4)
            return kParameterFormat;
        // The four numbers are x, y, width and height. The check comes before the glyph is
        // written, so a rejected rectangle never reaches it, though earlier glyphs of the run keep
        // theirs.
        if (!layer->mImage->HoldsRect(TRect<int>(rect[0], rect[1], rect[2], rect[3]))) {
            Error("Image rectangle out of bounds");
            return kReported;
        }
        FontLayer::Glyph& glyph = layer->mGlyphs[run.first + i];
        glyph.x = rect[0];
        glyph.y = rect[1];
        glyph.width = rect[2];
        glyph.height = rect[3];
        // The vertical offset counts toward the height: a glyph 20 high with an offset of 3 gives
        // 23. Offsets set by a later LayerSetCharOffsets are not included, so that command should
        // come first if they matter here.
        mapHeight = std::max(mapHeight, glyph.height + glyph.offsetY);
    }
    // The maximum covers this command's run only and replaces the value of any earlier map. It is
    // not stored if a rectangle fails.
    layer->mImageMapHeight = mapHeight;
    return kOk;
}

int FontDataLoader::LayerSetCharOffsets(const Arguments& arguments)
{
    FontLayer* layer = nullptr;
    GlyphRun run;
    const ListDataElement* values = nullptr;
    if (int result = ReadGlyphValues(arguments, layer, run, values); result != kOk)
        return result;
    for (int i = 0; i < run.second; ++i) {
        std::vector<int> offset;
        // Each value must be a list of exactly two numbers, x then y. Glyphs before a malformed
        // one keep their new offsets.
        if (ReadNumberList(*values->mElements[i], offset) != kOk || offset.size() != 2)
            return kParameterFormat;
        layer->mGlyphs[run.first + i].offsetX = offset[0];
        layer->mGlyphs[run.first + i].offsetY = offset[1];
    }
    return kOk;
}

// Unlike the other per-character commands, this one adds no glyphs. It stores character codes, so
// the pairs need not match any character list.
int FontDataLoader::LayerSetKerningPairs(const Arguments& arguments)
{
    FontLayer* layer = nullptr;
    if (int result = ReadLayer(*arguments[1], layer); result != kOk)
        return result;
    const ListDataElement* pairs = ReadList(*arguments[2]);
    std::vector<int> amounts;
    if (pairs == nullptr || ReadNumberList(*arguments[3], amounts) != kOk)
        return kParameterFormat;
    if (pairs->mElements.size() != amounts.size())
        return kSizeMismatch;
    // The pairs are built aside and moved into the layer at the end. A failure therefore keeps the
    // old table, and a success replaces it rather than adding to it.
    std::vector<FontLayer::KerningPair> records;
    for (size_t i = 0; i < amounts.size(); ++i) {
        const SingleDataElement* text = AsWord(*pairs->mElements[i]);
        if (text == nullptr)
            return kParameterFormat;
        int count = 0;
        FontLayer::KerningPair pair;
        pair.first = static_cast<uint16_t>(mDecode(text->mWord.c_str(), count));
        // The second character starts where the first one ended: "AV" gives 65, then 86 from one
        // byte further on. The limit matters for an empty word, where the single-byte decoder
        // still reports one byte, and it keeps the pointer on the terminating NUL.
        const char* rest = text->mWord.c_str() + std::min<size_t>(count, text->mWord.size());
        pair.second = static_cast<uint16_t>(mDecode(rest, count));
        pair.amount = amounts[i];
        records.push_back(pair);
    }
    layer->mKerning = std::move(records);
    return kOk;
}

} // namespace Fendle
