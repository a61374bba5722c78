// The help screen: its scene with the common strings, closed by any mouse release.
#include "InGame/HelpWidget.h"

#include "Events/ContentXml.h"
#include "Events/Screen.h"
#include "Settings/NameLookups.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxSimpleVisitor.h"
#include "tesk/_ovek/SGxText.h"

namespace {

// Texts become their common strings; an id the table lacks shows the fixed missing text.
class HelpTextVisitor : public Ovek::SGxSimpleVisitor {
public:
    explicit HelpTextVisitor(StringTable& table) : mTable(table) {}
    using Ovek::SGxSimpleVisitor::visit;
    void visit(Ovek::SGxText& node) override
    {
        node.setText(mTable.FindIndex(node.text()) >= 0 ? mTable.GetString(node.text())
                                                        : nstd::string(HelpWidget::kMissingText));
    }

private:
    StringTable& mTable;
};

} // namespace

HelpWidget::HelpWidget(const tesk::vfs::Path& scenePath, Gui_MenuParent* owner) : mOwner(owner)
{
    Resize(0, 0, kScreenWidth, kScreenHeight);
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    if (scenePath.empty())
        return;
    // One the location's description named and that was told missing there is not told again.
    if (story_names::FileToldMissing(scenePath.c_str()))
        return;
    mScene = LoadSceneTelling(scenePath, "level's help scene");
    StringTable* table = resources ? resources->GetStringTable("STR_COMMON") : nullptr;
    if (mScene && table) {
        HelpTextVisitor translate(*table);
        mScene->accept(translate);
    }
}

void HelpWidget::Draw(Fendle::Graphics& graphics)
{
    const Fendle::TRect<int>& clip = graphics.GetClipRect();
    if (mScene && clip.mWidth > 0 && clip.mHeight > 0)
        drawScene(graphics, mScene.get());
}

void HelpWidget::MouseUp(int, int, int, int)
{
    if (mOwner)
        mOwner->OnMenuAnswer("help_ok");
}
