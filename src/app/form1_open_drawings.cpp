// The drawings open in the CAD program: the hidden list openfile (the active one first) and
// the drawing list made of the active drawing.
#include "app/cad_documents.h"
#include "app/form1.h"
#include "app/ignore.h"
#include "app/program.h"

namespace morvane::app {

void Form1::ListOpenDocuments() {
    // Waits for the CAD program without a limit, with the wait notice between attempts.
    cad::ApplicationPtr app;
    while (!(app = attachOnce()))
        ShowWaitNotice();
    cad::DocumentsPtr documents;
    skip([&] {
        need(app->ActiveDocument());
        documents = app->Documents();
    });
    openfile.clear();
    int count = valueOr([&] { return need(documents).Count(); }, 0);
    // The active drawing's row, not its place in the collection: a document whose name
    // cannot be read has no row.
    int active = 0;
    for (int i = 0; i < count; ++i)
        skip([&] {
            cad::DocumentPtr document = documents->Item(i);
            openfile.addItem(fullName(need(document)));
            if (valueOr([&] { return document->Active(); }, false))
                active = openfile.listCount() - 1;
        });
    skip([&] { openfile.setListIndex(active); });
    // Up to the first row, however many drawings are open.
    while (openfile.listIndex() > 0)
        moveup1_Click();
}

void Form1::moveup1_Click() {
    int a = openfile.listIndex();
    if (a <= 0)
        return;
    std::string text = openfile.list(a);
    openfile.removeItem(a);
    openfile.addItem(text, a - 1);
    openfile.setSelected(a - 1, true);
    openfile.setListIndex(a - 1);
}

void Form1::ListActiveDrawing() {
    program.UseOpenDrawings = ListFromOpenDrawings;
    ListOpenDocuments();
    List2.clear();
    if (openfile.listCount() > 0) {
        List2.addItem(openfile.list(0));
        List2.setSelected(0, true);
    }
    pagecount1.setVisible(true);
}

} // namespace morvane::app
