// Image fonts: the font commands, the glyph hash, kerning, widths and metrics.
#include "ImageFixtures.h"
#include "core/VfsFixture.h"

#include <string>
#include <vector>

#include "tesk/_fendle/FontData.h"
#include "tesk/_fendle/FontDataLoader.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ImageFont.h"
#include "tesk/core/Vfs.h"
#include "tesk/render/Render.h"

namespace {

using Fendle::DescParser;
using Fendle::FontData;
using Fendle::FontDataLoader;
using Fendle::FontLayer;
using Fendle::ImageFont;

// Fixture that turns descriptor text into a font the way a program would: the text is written
// under the data folder, the folder is mounted, and the font is loaded by path. Layers that name
// the image "atlas" find the 64x32 picture that SetUp puts next to the descriptor.
class ImageFontTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        // A 64x32 atlas beside the descriptors.
        Put("fonts/atlas.png", imagetest::MagickFiles::Get().Make("atlas.png", "-size 64x32 xc:white", "PNG32:"));
    }
    void Put(const std::string& name, const std::filesystem::path& source) { PutText(name, vfstest::ReadFile(source)); }
    void PutText(const std::string& name, const std::string& text) { vfstest::WriteFile(Dirs() / name, text); }

    // Every call overwrites the same fonts/test.txt, so a font made earlier must not be expected
    // to read its descriptor again. Whether the load worked is not checked here, because several
    // tests pass text that has to fail; callers test IsLoaded themselves.
    boost::intrusive_ptr<ImageFont> Font(const std::string& descriptor, bool utf8 = true)
    {
        // The loose folder is indexed when mounted: each descriptor gets a fresh mount.
        PutText("fonts/test.txt", descriptor);
        tesk::vfs::Shutdown();
        tesk::vfs::Init();
        // EXPECT rather than ASSERT: the fatal form returns without a value and so only compiles
        // in functions returning void.
        EXPECT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        return new ImageFont("fonts/test.txt", utf8);
    }
};

// A loader whose commands are run one at a time, with their result codes.
struct LoaderRun
{
    // Declared before the loader, which is constructed from it: members are initialised in the
    // order of declaration.
    FontData data;
    FontDataLoader loader{data, true};

    // Stops at the first command that does not give kOk and returns its code, so later commands
    // never run on a state that a failed one left behind. An empty list returns the initial 0.
    int Run(const std::vector<std::string>& commands)
    {
        int result = 0;
        for (const std::string& command : commands) {
            if ((result = loader.ParseCommand(command)) != DescParser::kOk)
                break;
        }
        return result;
    }
};

// Commands and names are matched without regard to case: the layer is created as "main" and
// addressed as "MAIN", the list is defined as "Chars" and used as "chars". The stored layer name
// is upper case.
TEST_F(ImageFontTest, CharacterListsMakeGlyphsAndAnExtraSpace)
{
    auto font = Font("CreateLayer main;\n"
                     "define Chars ('a' 'b');\n"
                     "layersetcharwidths main Chars (5 6);\n"
                     "LAYERSETCHAROFFSETS MAIN chars ((1 2) (3 4));\n");
    ASSERT_TRUE(font->IsLoaded());
    const FontLayer& layer = *font->Data().mLayers.at(0);
    EXPECT_EQ(layer.mName, "MAIN");
    // Two listed characters plus the space that is added for a layer without one.
    ASSERT_EQ(layer.mGlyphs.size(), 3u);
    const FontLayer::Glyph none;
    EXPECT_EQ(layer.FindGlyph('a', none).advance, 5);
    EXPECT_EQ(layer.FindGlyph('b', none).advance, 6);
    EXPECT_EQ(layer.FindGlyph('b', none).offsetY, 4);
    EXPECT_EQ(layer.FindGlyph(' ', none).advance, 0);
    // FindGlyph returns a reference to the fallback it was given when the code has no glyph, so
    // comparing addresses tells a miss from a real glyph whose fields are all zero.
    EXPECT_EQ(&layer.FindGlyph('c', none), &none);
    // 5 for "a", 6 for "b" and nothing for "c", which has no glyph.
    EXPECT_EQ(font->StringWidth("abc"), 11);
}

TEST_F(ImageFontTest, CommandsFillTheLayer)
{
    auto font = Font("SetDefaultPointSize 14;\n"
                     "CreateLayer Main; CreateLayer Shadow;\n"
                     "Define Img 'atlas';\n"
                     "LayerSetImage main Img;\n"
                     "LayerSetOffset main (2 -3);\n"
                     "LayerSetPointSize main 12; LayerPointRange main 8 20;\n"
                     "LayerSetAscent main 9; LayerSetAscentPadding main 1;\n"
                     "LayerSetLineSpacingOffset main -2; LayerSetSpacing main 1;\n"
                     "LayerSetColorMult main (10 20 30 40); LayerSetColorAdd main FF102030;\n"
                     "LayerSetColorMult shadow (1 2 3);\n"
                     "Define Chars ('x' 'y');\n"
                     "LayerSetCharOffsets main Chars ((0 1) (0 5));\n"
                     "LayerSetImageMap main Chars ((0 0 8 10) (8 0 8 12));\n"
                     "LayerSetAscent shadow 11;\n");
    ASSERT_TRUE(font->IsLoaded());
    const FontData& data = font->Data();
    EXPECT_EQ(data.mDefaultPointSize, 14);
    // Layers keep the order of their creation: 0 is Main, 1 is Shadow.
    const FontLayer& main = *data.mLayers.at(0);
    ASSERT_TRUE(main.mImage);
    EXPECT_EQ(main.mImage->GetWidth(), 64);
    EXPECT_EQ(main.mOffsetX, 2);
    EXPECT_EQ(main.mOffsetY, -3);
    EXPECT_EQ(main.mPointSize, 12);
    EXPECT_EQ(main.mPointMin, 8);
    EXPECT_EQ(main.mPointMax, 20);
    EXPECT_EQ(main.mAscentPadding, 1);
    EXPECT_EQ(main.mLineSpacingOffset, -2);
    EXPECT_EQ(main.mSpacing, 1);
    EXPECT_EQ(main.mColorMult, Ovek::Color(10, 20, 30, 40));
    // The hexadecimal form puts alpha first: FF102030 is alpha 255, red 16, green 32, blue 48,
    // while the Color constructor takes alpha last.
    EXPECT_EQ(main.mColorAdd, Ovek::Color(16, 32, 48, 255));
    // A colour list of three numbers changes nothing.
    EXPECT_EQ(data.mLayers.at(1)->mColorMult, Ovek::kOpaqueWhite);
    const FontLayer::Glyph none;
    const FontLayer::Glyph& y = main.FindGlyph('y', none);
    EXPECT_EQ(y.x, 8);
    EXPECT_EQ(y.height, 12);
    // Image-map height: the tallest rectangle plus its vertical offset.
    EXPECT_EQ(main.mImageMapHeight, 17);
    // Metrics: the largest ascent; heights fall back on the image-map height.
    EXPECT_EQ(font->mAscent, 11);
    // Neither layer sets a height, so the 17 of Main's image map is used. The ascent above comes
    // from Shadow, whose 11 beats Main's 9.
    EXPECT_EQ(font->mHeight, 17);
}

TEST_F(ImageFontTest, CommandResultCodes)
{
    struct Case
    {
        std::vector<std::string> commands;
        int result;
    };
    // The last command of each row is the one under test; those before it only prepare the state.
    // A missing parameter gives kParameterCount, an unknown layer or a value of the wrong shape
    // kParameterFormat, and two lists of different lengths kSizeMismatch. An image map set before
    // the layer has an image, or an image that cannot be found, gives kReported. Creating a layer
    // again under the same name is accepted.
    const Case cases[] = {
        {{"CreateLayer a", "CreateLayer A", "LayerSetAscent a 3"}, DescParser::kOk},
        {{"Encoding 'UTF-8'", "encoding asci", "Encoding ascii", "Encoding utf8"}, DescParser::kOk},
        {{"Encoding latin1"}, DescParser::kParameterFormat},
        {{"LayerSetAscnet a 3"}, DescParser::kUnknownCommand},
        {{"CreateLayerFrom a b"}, DescParser::kUnknownCommand},
        {{"CreateLayer a", "LayerSetAscent a"}, DescParser::kParameterCount},
        {{"CreateLayer a", "LayerSetAscent b 3"}, DescParser::kParameterFormat},
        {{"CreateLayer a", "LayerSetAscent (1) 3"}, DescParser::kParameterFormat},
        {{"CreateLayer a", "LayerSetAscent a many"}, DescParser::kParameterFormat},
        {{"CreateLayer a", "LayerSetOffset a (1 2 3)"}, DescParser::kParameterFormat},
        {{"CreateLayer a", "Define C ('a' 'b')", "LayerSetCharWidths a C (1)"}, DescParser::kSizeMismatch},
        {{"CreateLayer a", "Define C ('a')", "LayerSetImageMap a C ((0 0 1 1))"}, DescParser::kReported},
        {{"CreateLayer a", "LayerSetImage a 'missing'"}, DescParser::kReported},
        {{"CreateLayer a", "LayerSetKerningPairs a ('ab' 'cd') (1)"}, DescParser::kSizeMismatch},
    };
    for (const Case& c : cases) {
        // A fresh loader per row, so that layers and definitions of one case cannot leak into the
        // next.
        LoaderRun run;
        EXPECT_EQ(run.Run(c.commands), c.result) << c.commands.back();
    }
}

TEST_F(ImageFontTest, ImageRectanglesMustLieInsideTheImage)
{
    // On the 64x32 atlas, (60 0 5 4) ends at 65 and (0 30 4 3) at 33, each one pixel too far. A
    // negative size such as (4 4 -2 3) ends at 2, inside the image, so checking the far edge alone
    // would let it through. With 2147483647 the sum of position and size exceeds a 32-bit int, so
    // a wrapped sum must not pass as inside.
    for (const char* rect : {"(-1 0 4 4)", "(0 -1 4 4)", "(60 0 5 4)", "(0 30 4 3)", "(4 4 -2 3)", "(4 4 3 -2)",
                             "(4 4 2147483647 1)", "(4 4 1 2147483647)"}) {
        auto font = Font("CreateLayer m; LayerSetImage m 'atlas.png'; Define C ('a');\n"
                         "LayerSetImageMap m C (" + std::string(rect) + ");");
        EXPECT_FALSE(font->IsLoaded()) << rect;
    }
    // The far edges are exclusive: 60 + 4 = 64 and 29 + 3 = 32 touch the borders exactly and are
    // allowed.
    EXPECT_TRUE(Font("CreateLayer m; LayerSetImage m 'atlas'; Define C ('a');\n"
                     "LayerSetImageMap m C ((60 29 4 3));")->IsLoaded());
}

TEST_F(ImageFontTest, AFailedLoadKeepsWhatWasMadeButIsNotLoaded)
{
    // Loading ends at "Bogus", so layer n is never created, while layer m and its width of 4 stay
    // usable.
    auto font = Font("CreateLayer m; Define C ('a'); LayerSetCharWidths m C (4); Bogus; CreateLayer n;");
    EXPECT_FALSE(font->IsLoaded());
    EXPECT_EQ(font->Data().mLayers.size(), 1u);
    EXPECT_EQ(font->CharWidth('a', 0), 4);
    EXPECT_EQ(Font("")->CharWidth('a', 0), 0);
    // The same data cannot be loaded twice.
    FontData data;
    // The file now holds the empty text of the Font("") call above. Only the second Load matters
    // here.
    data.Load("fonts/test.txt", true);
    EXPECT_FALSE(data.Load("fonts/test.txt", true));
}

TEST_F(ImageFontTest, GlyphHashFindsEveryGlyphAndPrefersTheFirstMade)
{
    for (int glyphs : {1, 70, 300}) {
        FontLayer layer(nullptr, "L");
        for (int i = 0; i < glyphs; ++i) {
            FontLayer::Glyph glyph;
            // Codes 1, 38, 75 and so on: all distinct, with gaps between them, so that code 2
            // below is a sure miss.
            glyph.code = uint32_t(i * 37 + 1);
            glyph.advance = i + 1;
            layer.mGlyphs.push_back(glyph);
        }
        // A second glyph for the first code, made later: never the one found.
        FontLayer::Glyph late;
        late.code = 1;
        late.advance = 999;
        layer.mGlyphs.push_back(late);
        // Called once all glyphs are in, since the number of buckets follows from how many there
        // are.
        layer.Finalize();
        // With the late duplicate the layer holds 2, 71 or 301 glyphs. The expected count is the
        // largest power of two not above that number: 2, 64 and 256. One glyph and no glyph both
        // give a single bucket, as checked at the end.
        const uint32_t expectedBuckets = glyphs == 1 ? 2 : glyphs == 70 ? 64 : 256;
        EXPECT_EQ(layer.mBucketCount, expectedBuckets) << glyphs;
        const FontLayer::Glyph none;
        for (int i = 0; i < glyphs; ++i)
            ASSERT_EQ(layer.FindGlyph(uint32_t(i * 37 + 1), none).advance, i + 1) << glyphs << " " << i;
        EXPECT_EQ(&layer.FindGlyph(2, none), &none);
    }
    FontLayer single(nullptr, "S");
    single.mGlyphs.resize(1);
    single.Finalize();
    EXPECT_EQ(single.mBucketCount, 1u);
    FontLayer empty(nullptr, "E");
    empty.Finalize();
    EXPECT_EQ(empty.mBucketCount, 1u);
}

// A character's width is the largest over all layers, each computed with its own spacing and
// kerning, so the layer that decides can change from one character to the next.
TEST_F(ImageFontTest, KerningSpacingAndLayersInWidths)
{
    auto font = Font("CreateLayer face; CreateLayer edge; CreateLayer third;\n"
                     "Define C ('A' 'V' 'é');\n"
                     "LayerSetCharWidths face C (10 9 8);\n"
                     "LayerSetSpacing face 1;\n"
                     "LayerSetKerningPairs face ('AV' 'éA') (-2 3);\n"
                     "LayerSetCharWidths edge C (10 9 8);\n"
                     "LayerSetCharWidths third C (10 9 12);\n");
    ASSERT_TRUE(font->IsLoaded());
    // The first character gets no spacing and no kerning.
    EXPECT_EQ(font->CharWidth('V', 0), 9);
    // V after A: 9 - 2 + 1 in the face layer, 9 in the edge layer.
    EXPECT_EQ(font->CharWidth('V', 'A'), 9);
    font->mCharSpacing = 2;
    // The font's own spacing is added in every layer: 9 - 2 + 1 + 2 = 10 in the face layer, 9 + 2
    // = 11 in the other two.
    EXPECT_EQ(font->CharWidth('V', 'A'), 11);
    // Here the face layer decides: 10 + 3 kerning + 1 + 2 = 16, against 12 elsewhere.
    EXPECT_EQ(font->CharWidth('A', 0xE9), 16);
    // The third layer is widest for é.
    EXPECT_EQ(font->CharWidth(0xE9, 0), 12);
    // A character without a glyph advances by nothing, spacing included.
    EXPECT_EQ(font->CharWidth('Q', 'A'), 0);
    font->mCharSpacing = 0;
    // A starts with 10, V takes 9, é takes 12 from the third layer, and the last A takes 10 + 3 +
    // 1 = 14 from the face layer. The literal is split because a hexadecimal escape would
    // otherwise take in the "A".
    EXPECT_EQ(font->StringWidth("AV\xC3\xA9" "A"), 10 + 9 + 12 + 14);
    // Lengths: negative means up to the NUL, a code 0 ends the text.
    EXPECT_EQ(font->StringWidth("AVA", 2, 0), 19);
    // The explicit length 3 keeps the embedded NUL in the string; measuring still stops there,
    // after the first "A".
    EXPECT_EQ(font->StringWidth(std::string("A\0V", 3).c_str(), 3, 0), 10);
    EXPECT_EQ(font->StringWidth("", -1, 0), 0);
    int bytes = 0;
    uint32_t character = 0;
    // Besides the width, the call reports through its last two arguments how many bytes the
    // character took and its decoded code.
    EXPECT_EQ(font->GetCharWidthAt("\xC3\xA9", 'A', bytes, character), 12);
    EXPECT_EQ(bytes, 2);
    EXPECT_EQ(character, 0xE9u);
    auto copy = font->Clone();
    EXPECT_EQ(copy->StringWidth("AV"), 19);
}

TEST_F(ImageFontTest, SingleByteFontsReadOneByteACharacter)
{
    // The descriptor's Encoding command overrides the true passed for UTF-8, so the byte E9 is a
    // character of its own.
    auto font = Font("Encoding ascii; CreateLayer m; Define C ('\xE9'); LayerSetCharWidths m C (7);", true);
    ASSERT_TRUE(font->IsLoaded());
    EXPECT_EQ(font->StringWidth("\xE9\xE9"), 14);
    // A UTF-8 font meeting a cut sequence reads "?" and stays inside the text.
    auto utf8 = Font("CreateLayer m; Define C ('?'); LayerSetCharWidths m C (3);");
    // C3 opens a two-byte sequence, but the terminating NUL follows; the width is that of "?", 3.
    EXPECT_EQ(utf8->StringWidth("\xC3"), 3);
}

// Keeps every submission: its image, colour and vertices.
class RecordingRender : public tesk::Render {
public:
    struct Submission
    {
        Fendle::Image* image;
        uint32_t code;
        uint32_t color;
        std::vector<tesk::TriVertex> vertices;
    };

    void SetColorWriteMask(int, int) override {}
    void ApplyClip(const Fendle::TRect<int>&) override {}
    void Present(bool, tesk::Cursor*) override {}
    // Copies the vertices, as the pointer is only good for the call, and takes the colour from
    // mColor at this moment, which is how tests see the tint of each layer.
    int SubmitPrimitives(const DrawCall& call, uint32_t code, int count, tesk::TriVertex* vertices) override
    {
        submissions.push_back({call.mImages[0], code, mColor.ToPacked(), {vertices, vertices + count}});
        return 0;
    }

    // A frame over a logical screen of the size, so graphics contexts have a clip.
    void Open(int width, int height)
    {
        // The size has to be set before BeginFrame, which starts the frame from it.
        mLogicalWidth = width;
        mLogicalHeight = height;
        BeginFrame(nullptr, 0);
    }

    std::vector<Submission> submissions;
};

class ImageFontDrawTest : public ImageFontTest {
protected:
    // Three layers over one atlas: glyphs "A" (8 wide) and "V" (9 wide); "AV" kerns by -2.
    boost::intrusive_ptr<ImageFont> ThreeLayers()
    {
        std::string text = "Define C ('A' 'V'); Define W (8 9); Define R ((0 0 8 10) (8 0 9 10));\n";
        for (const char* layer : {"Shadow", "Face", "Extra"}) {
            text += std::string("CreateLayer ") + layer + "; LayerSetImage " + layer + " 'atlas';\n" +
                    "LayerSetCharWidths " + layer + " C W; LayerSetImageMap " + layer + " C R;\n" +
                    "LayerSetAscent " + layer + " 8; LayerSetKerningPairs " + layer + " ('AV') (-2);\n";
        }
        // These come after the loop so that they override it: Extra's "V" becomes 30 wide instead
        // of 9, which makes measured and drawn widths differ.
        text += "LayerSetOffset Shadow (1 1); LayerSetColorMult Shadow (0 0 0 128);\n"
                "LayerSetColorAdd Face (0 0 200 0); LayerSetCharWidths Extra C (8 30);\n";
        return Font(text);
    }
    RecordingRender render;
};

TEST_F(ImageFontDrawTest, DrawsTheFirstTwoLayersWithTheirColoursAndPens)
{
    auto font = ThreeLayers();
    ASSERT_TRUE(font->IsLoaded());
    font->mVertOffset = 3;
    font->mVertPadding = 1;
    render.mColor = Ovek::Color(255, 255, 255, 200);
    uint32_t previous = 0;
    // Drawing advances by the drawn layers; widths also count the third layer's wide "V".
    EXPECT_EQ(font->DrawString(render, "AV", -1, 100, 50, previous), 15);
    // Extra decides for "V": 8 + 30 - 2 = 36.
    EXPECT_EQ(font->StringWidth("AV"), 36);
    EXPECT_EQ(previous, uint32_t('V'));
    ASSERT_EQ(render.submissions.size(), 2u);
    const auto& shadow = render.submissions[0];
    const auto& face = render.submissions[1];
    EXPECT_EQ(shadow.code, tesk::kCodeImageQuad);
    // Shadow multiplies black with alpha 128 into the renderer's alpha 200: 200 * 128 / 255 is
    // 100, or 0x64. Face adds 200 to a blue that is already 255, so it stays at 255 and the alpha
    // remains 200, or 0xC8.
    EXPECT_EQ(shadow.color, 0x64000000u);
    EXPECT_EQ(face.color, 0xC8FFFFFFu);
    // Four vertices per glyph, so the "V" begins at index 4. Its pix value of 8 is the left edge
    // of its rectangle in the atlas.
    ASSERT_EQ(face.vertices.size(), 8u);
    // Pen y: 50 + 3 (vertical offset) - 8 (ascent) - 1 (padding); "V" after "A" kerns by -2.
    EXPECT_EQ(face.vertices[0].x, 100.f);
    EXPECT_EQ(face.vertices[0].y, 44.f);
    EXPECT_EQ(face.vertices[4].x, 106.f);
    EXPECT_EQ(face.vertices[4].pix[0], 8);
    EXPECT_EQ(shadow.vertices[0].x, 101.f);
    EXPECT_EQ(shadow.vertices[0].y, 45.f);
    // The renderer's colour is back.
    EXPECT_EQ(render.mColor, Ovek::Color(255, 255, 255, 200));
}

TEST_F(ImageFontDrawTest, ClippedTextStillAdvancesAndLongTextIsBatched)
{
    auto font = ThreeLayers();
    // Passed in as the character to kern against and left holding the last one drawn, so it is set
    // back to 0 before each new text.
    uint32_t previous = 0;
    render.PushClipRect(Fendle::TRect<int>(0, 0, 50, 50), 0, 0);
    EXPECT_EQ(font->DrawString(render, "AAAA", 4, 200, 20, previous), 32);
    EXPECT_TRUE(render.submissions.empty());
    // Only the glyphs that meet the clip: the second "A" starts at 48.
    previous = 0;
    EXPECT_EQ(font->DrawString(render, "AAAA", 4, 40, 20, previous), 32);
    ASSERT_EQ(render.submissions.size(), 2u);
    // The glyphs start at 40, 48, 56 and 64 and the clip ends at 50, so two quads remain in each
    // layer.
    EXPECT_EQ(render.submissions[1].vertices.size(), 8u);
    render.PopClip();

    render.submissions.clear();
    previous = 0;
    EXPECT_EQ(font->DrawString(render, std::string(450, 'A').c_str(), -1, 0, 0, previous), 450 * 8);
    // 200 + 200 + 50 quads per layer, the two layers' batches interleaved.
    ASSERT_EQ(render.submissions.size(), 6u);
    // 200 quads of four vertices. The last submission is the second layer's remainder: 50 quads,
    // 200 vertices.
    EXPECT_EQ(render.submissions[0].vertices.size(), 800u);
    EXPECT_EQ(render.submissions[5].vertices.size(), 200u);
    // A font that did not load draws nothing.
    EXPECT_EQ(Font("Bogus;")->DrawString(render, "A", 1, 0, 0, previous), 0);
}

// Text blocks on a graphics context over a font of 26 letters and space, all 8 wide.
class GraphicsTextTest : public ImageFontDrawTest {
protected:
    void SetUp() override
    {
        ImageFontDrawTest::SetUp();
        // Three parallel lists, with the space put in front of each below. They must stay equally
        // long, 27 entries, or the layer commands fail with a size mismatch. All glyphs share one
        // rectangle, because only positions and counts are tested.
        std::string letters, widths, rects;
        for (char c = 'a'; c <= 'z'; ++c) {
            letters += std::string(" '") + c + "'";
            widths += " 8";
            rects += " (0 0 8 10)";
        }
        font = Font("Define C (' '" + letters + "); Define W (8" + widths + "); Define R ((0 0 8 10)" + rects +
                    ");\nCreateLayer F; LayerSetImage F 'atlas'; LayerSetCharWidths F C W;\n"
                    "LayerSetImageMap F C R; LayerSetAscent F 8; LayerSetHeight F 10;\n");
        ASSERT_TRUE(font->IsLoaded());
        render.Open(1024, 768);
    }
    // Held for the whole test, since the graphics contexts are given only the raw pointer.
    boost::intrusive_ptr<ImageFont> font;
};

TEST_F(GraphicsTextTest, ColourCodesTintAgainstTheContextColour)
{
    for (const Ovek::Color& context : {Ovek::kOpaqueWhite, Ovek::Color(128, 128, 128, 255)}) {
        render.submissions.clear();
        Fendle::Graphics g(&render);
        g.SetFont(font.get());
        g.SetColor(context);
        const char* text = "^FF0000^red^oldclr^plain";
        g.DrawTextBlock(text, -1, 0, 0, Ovek::kOpaqueWhite, 1 | 4, -1, Transform2D(), -1);
        ASSERT_EQ(render.submissions.size(), 2u);
        EXPECT_EQ(render.submissions[0].vertices.size(), 12u);
        // A colour code is multiplied by the context's colour rather than replacing it, so on the
        // grey context red comes out darker. The codes themselves give no quads: 3 letters make 12
        // vertices and 5 make 20.
        EXPECT_EQ(render.submissions[0].color, (context * Ovek::Color(255, 0, 0, 255)).ToPacked());
        EXPECT_EQ(render.submissions[1].vertices.size(), 20u);
        EXPECT_EQ(render.submissions[1].color, context.ToPacked());
        // "plain" follows "red" on the pen.
        EXPECT_EQ(render.submissions[1].vertices[0].x, 24.f);
        EXPECT_EQ(g.GetColor(), context);
    }
}

TEST_F(GraphicsTextTest, BlocksAlignAndWrap)
{
    Fendle::Graphics g(&render);
    g.SetFont(font.get());
    struct Case
    {
        int flags;
        int top;
    };
    // Three lines of 20 make a block 60 high, anchored at y = 0. With 0 the middle line starts
    // there (top -20), with 8 the last line (top -40), with 4 or 12 the first. The added 4096
    // yields the box without submitting anything.
    for (const Case& c : {Case{0, -20}, Case{4, 0}, Case{8, -40}, Case{12, 0}}) {
        Fendle::TRect<int> box = g.DrawTextBlock("one\ntwo\nsix", -1, 0, 0, Ovek::kOpaqueWhite, c.flags | 4096, -1,
                                         Transform2D(), 20);
        EXPECT_EQ(box, Fendle::TRect<int>(0, c.top, 24, 60)) << c.flags;
    }
    EXPECT_TRUE(render.submissions.empty());
    // "aaa bbb" wrapped at 40: "aaa" and " bbb", right-aligned at 100.
    Fendle::TRect<int> box = g.DrawTextBlock("aaa bbb", -1, 100, 0, Ovek::kOpaqueWhite, 2 | 4, 40, Transform2D(), 20);
    // The box is as wide as the longest line, " bbb" with 4 * 8 = 32, and its x stays 0 although
    // the lines are aligned at 100. They start at 100 - 24 = 76 and 100 - 32 = 68; the space kept
    // at the wrap counts in the second.
    EXPECT_EQ(box, Fendle::TRect<int>(0, 0, 32, 40));
    ASSERT_EQ(render.submissions.size(), 2u);
    EXPECT_EQ(render.submissions[0].vertices[0].x, 76.f);
    EXPECT_EQ(render.submissions[1].vertices[0].x, 68.f);
    EXPECT_EQ(render.submissions[1].vertices[0].y, 20.f);
    // "a^^b" draws "a^b": no glyph for "^", so the pen moves by "a" and "b" only.
    render.submissions.clear();
    EXPECT_EQ(g.DrawTextLine("a^^b", -1, 0, 0, Ovek::kOpaqueWhite, 1 | 4, 0xFFFFFFFFu, nullptr), 16);
    // The doubled caret splits the line into two draws, and the first quad of the second one is
    // already "b".
    ASSERT_EQ(render.submissions.size(), 2u);
    EXPECT_EQ(render.submissions[1].vertices[0].x, 8.f);
}

} // namespace
