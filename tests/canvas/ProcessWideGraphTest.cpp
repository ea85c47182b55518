// The editor's process-wide graph, which the one-argument save and export forms write.
#include "canvas/EditorGraph.h"
#include "files/XmlExport.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>

TEST(XmlExportTest, ProcessWideGraphIsExportedByDefault)
{
    gNodeGraph.Clear();
    Node* head = gNodeGraph.CreateNode("Action");
    head->SetHead(true);
    head->SetNodeText("global");
    TempDir dir;
    const std::string path = dir.File("tree.xml");
    EXPECT_TRUE(ExportTreeXml(path).ok);
    gNodeGraph.Clear();
    EXPECT_EQ(ReadFileBytes(path), "<Root>\n\t<Action>global</Action>\n</Root>\n");
}
