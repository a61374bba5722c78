// Fendle::FontDataLoader: the font commands of the descriptor language, filling a font's layers.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tesk/_fendle/DescParser.h"
#include "tesk/_fendle/FontData.h"

namespace Fendle {

class FontDataLoader : public DescParser {
public:
    FontDataLoader(FontData& data, bool utf8);

protected:
    int HandleCommand(ListDataElement& command) override;
    // A font without a layer, or whose layers hold no glyph, would draw nothing.
    std::string Lacking() const override;

private:
    using Arguments = std::vector<std::unique_ptr<DataElement>>;
    using CommandFunction = int (FontDataLoader::*)(const Arguments&);
    // The glyphs a character list addresses in one layer: first index and count.
    using GlyphRun = std::pair<int, int>;

    static const std::map<std::string, std::pair<CommandFunction, size_t>>& Commands();

    int ReadNumber(const DataElement& element, int& out) const;
    const ListDataElement* ReadList(const DataElement& element) const;
    int ReadNumberList(const DataElement& element, std::vector<int>& out) const;
    int ReadText(const DataElement& element, std::string& out) const;
    int ReadLayer(const DataElement& element, FontLayer*& layer);
    int ReadCharList(FontLayer& layer, const DataElement& element, GlyphRun& run);
    int ReadColor(const DataElement& element, Ovek::Color& color) const;
    uint32_t FirstCharacter(const std::string& text) const;

    int Encoding(const Arguments& arguments);
    int SetDefaultPointSize(const Arguments& arguments);
    int CreateLayer(const Arguments& arguments);
    int CreateLayerFrom(const Arguments& arguments);
    int LayerSetImage(const Arguments& arguments);
    int LayerSetOffset(const Arguments& arguments);
    int LayerSetPointSize(const Arguments& arguments);
    int LayerPointRange(const Arguments& arguments);
    int LayerSetHeight(const Arguments& arguments);
    int LayerSetAscent(const Arguments& arguments);
    int LayerSetAscentPadding(const Arguments& arguments);
    int LayerSetLineSpacingOffset(const Arguments& arguments);
    int LayerSetSpacing(const Arguments& arguments);
    int LayerSetColorMult(const Arguments& arguments);
    int LayerSetColorAdd(const Arguments& arguments);
    int LayerSetCharWidths(const Arguments& arguments);
    int LayerSetImageMap(const Arguments& arguments);
    int LayerSetCharOffsets(const Arguments& arguments);
    int LayerSetKerningPairs(const Arguments& arguments);
    // The layer's number field set from the command's second argument.
    int SetLayerNumber(const Arguments& arguments, int FontLayer::*field);
    // The layer, its glyph run and the list of per-glyph values; counts must agree.
    int ReadGlyphValues(const Arguments& arguments, FontLayer*& layer, GlyphRun& run,
                        const ListDataElement*& values);

    // Character lists already turned into glyphs, by layer and upper-case list name.
    std::map<std::pair<FontLayer*, std::string>, GlyphRun> mCharLists;
    tesk::vfs::Path mPath;
    bool mUtf8;
    FontData::DecodeFunction mDecode;
    FontData& mData;
};

} // namespace Fendle
