#pragma once
// Small CAD steps that the batch run's steps, the title-block pick and the drawing preparation
// share. Each runs with errors ignored, one statement at a time, as the run's steps do.

#include "app/ignore.h"
#include "cad/automation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::frames::sheet_steps {

// The selection sets a layout pass makes.
inline const std::vector<std::string> WorkSets = {"p1p2", "SS2", "SS1", "SSline"};

// Nearest whole number, halves to the even neighbour, held in the 32-bit range.
inline std::int32_t roundedCoordinate(double value) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(value))
        return 0;
    return static_cast<std::int32_t>(std::nearbyint(std::clamp(value, lo, hi)));
}

// A percentage as the progress labels show it: two characters of its decimal text, three
// from 100 on.
inline std::string percentText(double p) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", p);
    return std::string(text).substr(0, p >= 100 ? 3 : 2) + "%";
}

// Deletes a set of that name, if any.
inline void deleteSet(cad::Document& doc, const std::string& name) {
    app::skip([&] { app::need(doc.SelectionSets()->Item(name)).Delete(); });
}

// Any set of that name deleted, then a new one added; nullptr when the add fails.
inline cad::SelectionSetPtr freshSet(cad::Document& doc, const std::string& name) {
    deleteSet(doc, name);
    return app::valueOr([&] { return doc.SelectionSets()->Add(name); }, cad::SelectionSetPtr());
}

inline void deleteWorkSets(cad::Document& doc) {
    for (const std::string& name : WorkSets)
        deleteSet(doc, name);
}

// A command the drawing must take: the undo mark and the undo back of a layout pass. A call
// the CAD program fails is sent again, a few times; false when it never took.
inline bool sendUntilTaken(cad::Document& doc, const std::string& command) {
    constexpr int Attempts = 10;
    for (int attempt = 0; attempt < Attempts; ++attempt)
        if (app::valueOr([&] { return doc.SendCommand(command), true; }, false))
            return true;
    return false;
}

// Back to the layout pass's undo mark.
inline void undoBack(cad::Document& doc) {
    sendUntilTaken(doc, "undo\rb\r");
}

// The layout pass's undo mark; false when the drawing never took it, and then the pass must
// change nothing, as nothing could take its changes back.
inline bool undoMark(cad::Document& doc) {
    return sendUntilTaken(doc, "undo\rm\r");
}

// The layout name as a selection filter's value that matches that name only: the wildcard
// characters taken literally.
inline std::string layoutFilterValue(const std::string& layoutName) {
    std::string value;
    for (char c : layoutName) {
        if (std::string_view("*?#@.[]~`,-").find(c) != std::string_view::npos)
            value += '`';
        value += c;
    }
    return value;
}

// Whether the entity's owner block belongs to the layout of that name. A read that fails
// counts as met.
inline bool onLayout(cad::Document& doc, cad::Entity& entity, const std::string& layoutName) {
    return app::metOrFailed([&] {
        cad::ObjectPtr owner = doc.ObjectIdToObject(entity.OwnerID());
        return app::need(app::need(owner).Layout()).Name() == layoutName;
    });
}

} // namespace morvane::frames::sheet_steps
