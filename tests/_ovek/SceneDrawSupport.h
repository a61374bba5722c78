// Shared helpers for scene drawing tests: a renderer that keeps every submission and a probe node.
#pragma once

#include "tesk/_ovek/SGxContext.h"
#include "tesk/_ovek/SGxUserNode.h"
#include "tesk/render/Render.h"

#include <string>
#include <vector>

namespace scenetest {

// Keeps each submission with the transform and clip it was made under.
class RecordingRender : public tesk::Render {
public:
    struct Submission
    {
        Fendle::Image* image;
        uint32_t code;
        Ovek::Color color;
        int drawMode;
        DrawCall call;
        Transform2D transform;
        Fendle::TRect<int> clip;
        std::vector<tesk::TriVertex> vertices;

        // Vertex k as it lands on the screen.
        TVector2<float> At(size_t k) const { return transform.Apply(vertices[k].x, vertices[k].y); }
    };

    RecordingRender()
    {
        mLogicalWidth = 1024;
        mLogicalHeight = 768;
        BeginFrame(nullptr, 0);
    }
    void SetColorWriteMask(int, int) override {}
    void ApplyClip(const Fendle::TRect<int>&) override {}
    void Present(bool, tesk::Cursor*) override {}
    int SubmitPrimitives(const DrawCall& call, uint32_t code, int count, tesk::TriVertex* vertices) override
    {
        const Transform2D top = TransformTop() >= 0 ? TopTransform() : Transform2D();
        const Fendle::TRect<int> clip = ClipTop() >= 0 ? ClipRect() : Fendle::TRect<int>(0, 0, -1, -1);
        submissions.push_back({call.mImages[0], code, mColor, mDrawMode, call, top, clip, {vertices, vertices + count}});
        return 0;
    }

    std::vector<Submission> submissions;
};

// A drawable that records the contexts it is drawn with, under its name.
struct Probe : Ovek::SGxUserNode
{
    Probe(std::string name, std::vector<std::string>* drawn = nullptr) : name(std::move(name)), drawn(drawn) {}
    void render(tesk::Render& r, const Ovek::SGxContext& context) override
    {
        contexts.push_back(context);
        clipDepth.push_back(r.ClipTop());
        if (drawn)
            drawn->push_back(name);
    }
    void update(float seconds) override { updates.push_back(seconds); }
    void getOffset(Vector3& out) override { out = offset; }
    bool isVisible() override { return visible; }

    std::string name;
    std::vector<std::string>* drawn;
    std::vector<Ovek::SGxContext> contexts;
    std::vector<int> clipDepth;
    std::vector<float> updates;
    Vector3 offset;
    bool visible = true;
};

} // namespace scenetest
