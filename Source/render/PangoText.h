// Measuring node texts without a display: pango with the fontconfig font map, on a cairo
// image surface, in the node font at the size the editor's toolkit gives it. The extents are
// the editor's, pixel for pixel (the GUI tests compare them).
#ifndef KESTREL_PANGOTEXT_H
#define KESTREL_PANGOTEXT_H

#include "scene/NodePicture.h"
#include "scene/NodeSizes.h"

#include <wx/hashmap.h>
#include <wx/string.h>

#include <string>
#include <unordered_map>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

/// `text` in UTF-8 as the toolkit converts it for drawing: empty, with nothing drawn or
/// measured, when a character has no UTF-8 form (a code point above U+10FFFF or a surrogate,
/// which a label of such bytes converts to), where the toolkit would assert.
std::string NodeTextUtf8(const wxString& text);

/// The node font as pango describes it. Owned by the caller (pango_font_description_free).
PangoFontDescription* NewNodeFontDescription();

/// A pango layout of `text` in the node font for `cr` (g_object_unref when done).
PangoLayout* NewNodeTextLayout(cairo_t* cr, const wxString& text);
/// Sets the text of a layout made by NewNodeTextLayout.
void SetNodeText(PangoLayout* layout, const wxString& text);

/// Also the measurer NodeSizes sizes nodes with in kestrel-cli.
class PangoTextMeasurer final : public EachTextMeasurer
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
    /// The family of the face that the node font is drawn in here ("DejaVu Sans" where there
    /// is no Tahoma).
    std::string FaceName();
    /// Where each piece of `line` (UTF-8, one line) that follows a tab starts, in pixels from
    /// the line's start, as pango lays the line out: one figure for each tab.
    std::vector<double> TabStops(const std::string& line);

private:
    TextSize Title(const std::string& type, unsigned linkOrder) override;
    TextSize Label(const std::string& text) override;

    cairo_surface_t* m_surface;
    cairo_t* m_cr;
    PangoLayout* m_layout;
    std::unordered_map<wxString, TextSize, wxStringHash, wxStringEqual> m_known;
};

#endif
