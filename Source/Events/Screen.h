// The game's screen: the logical pixels that every screen, level and overlay is laid out in,
// whatever the size of the window that shows it.
#pragma once

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// The distance between opposite corners.
constexpr int kScreenDiagonal = 1280;
static_assert(kScreenDiagonal * kScreenDiagonal == kScreenWidth * kScreenWidth + kScreenHeight * kScreenHeight);
