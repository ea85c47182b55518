// Process-wide, non-owning pointers that let the panels reach each other without going
// through the frame. Set once while MainFrame is built and cleared when their window is
// destroyed (the properties panel clears its own, the frame the canvas's), so nothing dangles
// once the frame is gone.
#ifndef KESTREL_APPGLOBALS_H
#define KESTREL_APPGLOBALS_H

class SpriteSheetPanel;
class ControlPanel;

extern SpriteSheetPanel* gSpriteSheetPanel;
extern ControlPanel* gControlPanel;

#endif
