/*
 * Finds and opens drawings in a running CAD program that may be busy, loading or gone. Lookups
 * turn a failed call into an empty value, so callers test for null, false or a fallback instead of
 * catching errors. Readiness is built up in steps: attach to the program, find the document by its
 * full path, then ask for its layouts. Opening alone tells its failures apart, because only some
 * of them are worth passing to the shell.
 */
#include "app/cad_documents.h"

#include "app/helpers.h"
#include "app/ignore.h"
#include "app/program.h"
#include "cad/running_objects.h"
#include "platform/paths.h"

namespace morvane::app {

std::string fullName(cad::Document& document) {
    return platform::joinPath(document.Path(), document.Name());
}

cad::DocumentPtr findDocument(cad::Application& app, const std::string& path) {
    cad::DocumentsPtr documents = valueOr([&] { return app.Documents(); }, cad::DocumentsPtr());
    int count = valueOr([&] { return need(documents).Count(); }, 0);
    // When Documents() fails, the count is 0, so the null collection is never used in the loop.
    for (int i = 0; i < count; ++i) {
        cad::DocumentPtr document = valueOr([&] { return documents->Item(i); }, cad::DocumentPtr());
        // An unreadable name compares as the empty string, so `path` must not be empty;
        // drawingReady rules that out before it calls.
        if (document && valueOr([&] { return fullName(*document); }, std::string()) == path)
            return document;
    }
    return nullptr;
}

std::optional<cad::Point3> readPointVariable(cad::Document& document, const std::string& name) {
    return valueOr(
        [&]() -> std::optional<cad::Point3> {
            cad::Variable value = document.GetVariable(name);
            if (const cad::Point3* point = std::get_if<cad::Point3>(&value))
                return *point;
            return std::nullopt;
        },
        std::optional<cad::Point3>());
}

cad::Point3 pointVariable(cad::Document& document, const std::string& name,
                          const cad::Point3& fallback) {
    return readPointVariable(document, name).value_or(fallback);
}

bool hasLayouts(cad::Document& document) {
    return valueOr([&] { return need(document.Layouts()).Count(); }, 0) > 0;
}

bool drawingReady(const std::string& path) {
    cad::ApplicationPtr app = attachOnce();
    cad::DocumentPtr document = app && !path.empty() ? findDocument(*app, path) : nullptr;
    return document && hasLayouts(*document);
}

DrawingOpen openDrawing(Program& program, const cad::ApplicationPtr& app, const std::string& path,
                        std::string* reason) {
    try {
        // A null `app` takes the same way as a failed call: need throws and the shell is asked.
        need(need(app).Documents()).Open(path);
        return DrawingOpen::Opened;
    } catch (const cad::FileRefused& refused) {
        // The shell would hand the file to the same program, which has just refused it.
        if (reason)
            *reason = refused.what();
        return DrawingOpen::Refused;
    } catch (const platform::ServiceError&) {
        // A failure of the shell is skipped too: AskedShell promises only the attempt, and
        // drawingReady can tell whether the drawing came.
        skip([&] { shellOpen(program, path); });
        return DrawingOpen::AskedShell;
    }
}

cad::ApplicationPtr attachOnce() {
    return valueOr([] { return cad::RunningObjects::GetObject(CadProgId); }, cad::ApplicationPtr());
}

} // namespace morvane::app
