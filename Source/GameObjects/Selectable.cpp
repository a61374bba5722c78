// The interface's own answers for the operations that most objects leave alone.
#include "GameObjects/Selectable.h"

// Gives an object that overrides nothing a neutral answer to each of these operations: the empty
// bodies leave the caller's tooltip text, rectangle and colour untouched, and the false results
// mean that a click, a capture or an offered item is not taken, so an object opts in by
// overriding.
void Selectable::GetTooltip(nstd::string&, TVector2<float>) const {}
bool Selectable::OnClick(GameObj_SelectionManager&, int32_t) { return false; }
bool Selectable::SetCaptured(Selectable*, bool) { return false; }
void Selectable::Draw(Fendle::Graphics&, Fendle::TPoint<int32_t>, int32_t) {}
nstd::string Selectable::GetDebugText(Fendle::TRect<int32_t>&, Ovek::Color&) const { return nstd::string(); }
void Selectable::MouseEnter(GameObj_SelectionManager&) {}
void Selectable::MouseLeave(GameObj_SelectionManager&, bool) {}
bool Selectable::CanApply(const nstd::string&, const SelectionState&) const { return false; }
void Selectable::Released(GameObj_SelectionManager&, Selectable*) {}
void Selectable::SetPos(const Vector3&) {}
void Selectable::DragTo(const SelectionState&, TVector2<float>) {}
void Selectable::BeginDrag(TVector2<float>, int32_t) {}
