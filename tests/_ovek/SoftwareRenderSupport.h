// Shared by the picture tests: a renderer over the software device for a 1024x768 screen.
#pragma once

#include "tesk/_platform/swdevice/D3DInterface.h"
#include "tesk/_platform/swdevice/SwSystem.h"

#include <gtest/gtest.h>

#include <memory>

namespace scenetest {

// Draws on the calling thread, so pictures come out the same on every machine.
inline std::unique_ptr<Fendle::D3DInterface> NewSoftwareRender()
{
    tesk::gfx::SwConfig config;
    config.workerThreads = 0;
    std::unique_ptr<Fendle::D3DInterface> render(Fendle::D3DInterface::Create(tesk::gfx::CreateSoftwareSystem(config)));
    EXPECT_EQ(render->Setup(nullptr, 1024, 768, true, nullptr), tesk::Render::RESULT_OK);
    return render;
}

} // namespace scenetest
