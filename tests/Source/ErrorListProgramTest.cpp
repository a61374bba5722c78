// Content errors in the real program, played headless: a stray "<" in a scene laid over the
// sample as a loose file reaches the error list once, with its place.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

using programtest::SampleRun;

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

programtest::fs::path RunFolder(const char* name)
{
    return programtest::fs::temp_directory_path() / (std::string("tesk-errors-") + name + "-" + std::to_string(getpid()));
}

// The title card's scene with a stray "<" before its dusk background, which the reader skips
// with the background: the author is told where.
TEST(ErrorListProgramTest, AStrayAngleBracketInASceneReachesTheErrorListWithItsPlace)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(RunFolder("stray"));
    run.Overlay({{"pxs/title/title.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                  "<SceneGraph>\n"
                  "  <Resources>\n"
                  "    <Image id=\"IMAGE_PX_INTRO_DUSK\"/>\n"
                  "    <Font id=\"FONT_DIALOG\"/>\n"
                  "  </Resources>\n"
                  "  <Group name=\"Title\">\n"
                  "    <UserProps name=\"Timing\">\n"
                  "      <Anima.PlayTime float=\"6\"/>\n"
                  "    </UserProps>\n"
                  "    < <XSprite image.id=\"IMAGE_PX_INTRO_DUSK\" pos=\"512 384 100\"/>\n"
                  "  </Group>\n"
                  "</SceneGraph>\n"}});
    ASSERT_TRUE(run.Play("1000 click 500 400\n"
                         "5000 click 500 400\n"
                         "5100 wait Flow: cut-scene PX_intro\n"
                         "6000 capture card.png\n"
                         "6500 close\n"))
        << run.Log();
    const std::string errors = run.ErrorList();
    EXPECT_EQ(Count(errors, "title.xml"), 1u) << errors;
    EXPECT_NE(errors.find("pxs\\title\\title.xml, line 11, column 5: a '<' that opens no element"), std::string::npos)
        << errors;
}

} // namespace
