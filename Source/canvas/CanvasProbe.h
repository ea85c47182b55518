// The canvas's own interaction state, for the tests, the benchmarks and the screenshot driver,
// which stage drags and compare drawings through it. The editor's own code reads only the
// canvas's public members.
#ifndef KESTREL_CANVASPROBE_H
#define KESTREL_CANVASPROBE_H

#include "canvas/SpriteSheetPanel.h"

class CanvasProbe
{
public:
    explicit CanvasProbe(SpriteSheetPanel& canvas)
        : m_pressPos(canvas.m_pressPos), m_panAtPress(canvas.m_panAtPress),
          m_gridSpacing(canvas.m_gridSpacing), m_showGrid(canvas.m_showGrid),
          m_anchor(canvas.m_anchor), m_dragEnd(canvas.m_dragEnd), m_linking(canvas.m_linking),
          m_relinking(canvas.m_relinking), m_bandSelecting(canvas.m_bandSelecting),
          m_linkSource(canvas.m_linkSource), m_relinkSource(canvas.m_relinkSource),
          m_cullToView(canvas.m_cullToView)
    {
    }

    wxPoint& m_pressPos;
    wxPoint& m_panAtPress;
    int& m_gridSpacing;
    bool& m_showGrid;
    wxPoint& m_anchor;
    wxPoint& m_dragEnd;
    bool& m_linking;
    bool& m_relinking;
    bool& m_bandSelecting;
    Node*& m_linkSource;
    Node*& m_relinkSource;
    bool& m_cullToView;
};

#endif
