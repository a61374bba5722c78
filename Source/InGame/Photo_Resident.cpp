// The photo's click catcher.
#include "InGame/Photo_Resident.h"

#include "InGame/Photo.h"

// Claims every point from the flash to the flight's end, and passes each release to Photo::Finish.
bool Photo_Resident::IsPointVisible(int, int) { return mPhoto != nullptr && !mPhoto->IsIdle(); }

void Photo_Resident::MouseUp(int x, int y, int button, int count)
{
    Ovek::SGxWidget<Fendle::Widget>::MouseUp(x, y, button, count);
    if (mPhoto)
        mPhoto->Finish();
}
