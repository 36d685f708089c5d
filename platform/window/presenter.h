// How pictures reach the window: through an SDL renderer (the GPU's where
// there is one), or straight into the window's own surface, enlarged on the
// CPU, where the only OpenGL would be a software one. Either shows the same
// picture (see display_layout.h). Used from the window's thread only.
#pragma once


#include "screen_render.h"

namespace pc {

class Presenter {
public:
    virtual ~Presenter() = default;

    // The newest picture, shown from the next Present on. The presenter may
    // keep it and leave an older picture in `frame` in its place, to be
    // drawn over.
    virtual void Upload(Frame& frame) = 0;
    // Whether the presenter takes the screen as colour numbers instead, a
    // copy of which UploadNumbers keeps.
    virtual bool TakesColourNumbers() const { return false; }
    virtual void UploadNumbers(const ColourNumbers& /*screen*/) {}
    // Puts what changed since the last Present on the screen.
    virtual void Present() = 0;
    // The drawing area changed size (a resize, fullscreen): lay out anew.
    virtual void AreaResized() = 0;
    // The window lost what it showed (exposed, restored): show it all again.
    virtual void ContentLost() = 0;
    // The renderer's device went with its textures; true when the picture
    // must be uploaded again.
    virtual bool DeviceReset() = 0;
};

}  // namespace pc
