// Buttons set up alike from one parsed description, and video buttons with a preview.
#include "GuiTestSupport.h"
#include "Gui/GuiNodeButtonDesc.h"
#include "Gui/GuiVideoButton.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"

#include <gtest/gtest.h>

namespace {

class DescribedButtonTest : public guitest::GuiFilesTest {};

TEST_F(DescribedButtonTest, ButtonsFromOneDescriptionShareLookShapeAndStatesButOpenNothing)
{
    Write("guis/test/gallery.xml",
          std::string("<Button id=\"clip\" obj_path=\"parts/button\" rect=\"100 100 60 40\" url=\"http://example.org\" "
                      "hide=\"1\"><Collisions><CollisionEllipse center=\"0 0\" wh=\"60 40\"/><Bogus/></Collisions>") +
              guitest::kStates + "</Button>");
    Mount();
    const tesk::vfs::Path path("guis/test/gallery.xml");
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(path, 20);
    ASSERT_TRUE(stream);
    VFS::LoaderXml loader(*stream, path);
    ASSERT_TRUE(loader.enterSection("Button"));
    GuiNodeButtonDesc desc;
    desc.Load(loader);
    EXPECT_EQ(desc.id, "clip");
    EXPECT_EQ(desc.url, "http://example.org");
    EXPECT_EQ(desc.rect, Fendle::TRect<int>(70, 80, 60, 40));
    EXPECT_TRUE(desc.states.HasStateSet("MouseEnter"));
    // A child is a state set when it is one of the states a button plays: the shape is none.
    EXPECT_FALSE(desc.states.HasStateSet("Collisions"));

    for (int i = 0; i < 2; ++i) {
        boost::intrusive_ptr<GuiVideoButton> button(new GuiVideoButton(&recorder));
        button->InitFromDesc(desc);
        EXPECT_EQ(button->GetId(), "clip");
        EXPECT_TRUE(button->IsHidden());
        EXPECT_FALSE(button->mVisible);
        EXPECT_FALSE(button->UrlAction);
        EXPECT_TRUE(button->IsPointVisible(30, 20));  // the ellipse's centre
        EXPECT_FALSE(button->IsPointVisible(1, 1));   // its box corner
        ASSERT_NE(button->BoundControl("Glow"), nullptr);
        EXPECT_FLOAT_EQ(button->BoundControl("Glow")->rate(), 0.5f);  // "Init" played
        ASSERT_TRUE(button->GetScene());
        button->SetPreview(nullptr);  // nothing to show: no preview
        Ovek::SGxNodePtr preview(new Ovek::SGxVecGroup);
        button->SetPreview(preview.get());
    }
}

} // namespace
