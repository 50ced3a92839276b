#pragma once

class QCursor;
class QIcon;
class QPixmap;

// The pictures the windows share.
namespace Resources {

// The pointing hand, with its hot spot at the tip of the index finger.
QCursor handCursor();
// The application icon, in its 32 x 32 and 16 x 16 images.
QIcon appIcon();
QPixmap appPicture(); // the 32 x 32 image

} // namespace Resources
