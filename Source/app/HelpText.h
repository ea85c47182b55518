#ifndef KESTREL_HELPTEXT_H
#define KESTREL_HELPTEXT_H

/// The canvas controls and colour codes, shown in the properties panel and the About box.
inline constexpr const char kCanvasHelpText[] =
    "Controls:\nMiddle mouse - pan screen\nDelete - Delete nodes\nG - On off grid\n\n"
    "Color Codes:\nGreen - Root Node\nRed - Unlinked Nodes\nGrey - Linked Nodes\n"
    "Border Red - Selected Nodes\n\nNumber beside node type\nis link order";

/// What the About box adds after the canvas help.
inline constexpr const char kAboutFilesText[] =
    "\n\nSaving:\nSave project files as json anywhere you like.\n\n"
    "Exporting:\nUnable to export when there are unlinked nodes.\n"
    "Export will be exported to output folder as xml files.";

#endif
