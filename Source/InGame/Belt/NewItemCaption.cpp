// The new-item caption: its scene, text and fades.
#include "InGame/Belt/NewItemCaption.h"

#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/SGxSimpleVisitor.h"
#include "tesk/_ovek/SGxText.h"
#include "tesk/_ovek/SGxTextSTVisitor.h"

#include <algorithm>

namespace {

// Gives the first text met the caption's text and leaves the others alone.
class FirstTextVisitor : public Ovek::SGxSimpleVisitor {
public:
    // The text is copied into the visitor, and mDone stays set after the first use, so a visitor
    // serves one caption and Show makes a new one per call.
    explicit FirstTextVisitor(const nstd::string& text) : mText(text) {}
    using Ovek::SGxSimpleVisitor::visit;
    void visit(Ovek::SGxText& node) override
    {
        if (mDone)
            return;
        node.setText(mText);
        mDone = true;
    }

private:
    nstd::string mText;
    bool mDone = false;
};

} // namespace

void NewItemCaption::Init(Ovek::SGxNode* scene, float fadeIn, float fadeOut)
{
    if (scene == nullptr)
        return;
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    if (StringTable* table = resources ? resources->GetStringTable("STR_COMMON") : nullptr) {
        SGxTextSTVisitor translate(table, "STR_COMMON");
        scene->accept(translate);
    }
    // The visibility node wraps the position node, which wraps the scene, so one alpha fades the
    // whole caption and one position moves it.
    mPosition = new Ovek::SGxPosition(Vector3(), scene);
    mNode = new Ovek::SGxVisibility(1.0f, mPosition.get());
    mFadeIn = fadeIn;
    mFadeOut = fadeOut;
}

void NewItemCaption::Show(TVector2<float> point, const nstd::string& text)
{
    // Set before the node check, so IsActive and the timer work even when Init was given no scene.
    mShowing = true;
    if (!mNode)
        return;
    mPosition->setPosition(Vector3(point.x, point.y, 1000.0f));
    nstd::string path("item_name");
    if (Ovek::SGxNode* name = mPosition->findNode(path)) {
        FirstTextVisitor change(text);
        name->accept(change);
    }
}

void NewItemCaption::Hide()
{
    // A repeated Hide must not set the timer back to the start of the fade-out.
    if (!mShowing)
        return;
    mShowing = false;
    mTime = mFadeOut;
}

void NewItemCaption::Update(float seconds)
{
    // A fade of length 0 is over at once: full when showing, gone when not.
    float alpha = 0.0f;
    if (mShowing) {
        // With mFadeIn 0.3 and mTime at 0.1, a step of 0.05 gives 0.15 and an alpha of 0.5.
        mTime = std::max(0.0f, std::min(mTime + seconds, mFadeIn));
        alpha = mFadeIn > 0.0f ? mTime / mFadeIn : 1.0f;
    } else {
        // The lower bound makes the timer land exactly on 0, which IsActive compares with to end
        // the caption.
        mTime = std::max(0.0f, std::min(mTime - seconds, mFadeOut));
        alpha = mFadeOut > 0.0f ? mTime / mFadeOut : 0.0f;
    }
    if (mNode)
        mNode->setAlpha(alpha);
}
