// Measuring node texts without a display: pango with the fontconfig font map, on a cairo
// image surface, in the node font at the size the editor's toolkit gives it. The extents are
// the editor's, pixel for pixel (the GUI tests compare them).
#ifndef KESTREL_PANGOTEXT_H
#define KESTREL_PANGOTEXT_H

#include "scene/NodePicture.h"

#include <wx/hashmap.h>
#include <wx/string.h>

#include <unordered_map>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

/// The node font as pango describes it. Owned by the caller (pango_font_description_free).
PangoFontDescription* NewNodeFontDescription();

/// A pango layout of `text` in the node font for `cr` (g_object_unref when done).
PangoLayout* NewNodeTextLayout(cairo_t* cr, const wxString& text);
/// Sets the text of a layout made by NewNodeTextLayout.
void SetNodeText(PangoLayout* layout, const wxString& text);

class PangoTextMeasurer
{
public:
    PangoTextMeasurer();
    ~PangoTextMeasurer();
    PangoTextMeasurer(const PangoTextMeasurer&) = delete;
    PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

    /// The extent of `text` as the canvas measures it: a long text as its pieces side by side.
    TextSize Measure(const wxString& text);
    /// The extent of `text` laid out whole.
    TextSize MeasureWhole(const wxString& text);
    /// How far below a text's top its first baseline lies.
    int Baseline();

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
    PangoLayout* m_layout;
    std::unordered_map<wxString, TextSize, wxStringHash, wxStringEqual> m_known;
};

#endif
