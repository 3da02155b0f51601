#pragma once
// A drawing of hostile block nesting, one model-space insert each: a block that inserts itself,
// a chain 1,000 deep and blocks that fan out twofold per level over 40 levels (2^40 lines).

#include "support/dxf_builder.h"

#include <string>

namespace morvane::tests {

inline drawing::DxfBuilder hostileNesting() {
    drawing::DxfBuilder b;
    b.block("SELF").rect(0, 0, 1, 1);
    b.block("SELF").insert("SELF", 1, 1);
    for (int k = 0; k < 1000; ++k)
        b.block("C" + std::to_string(k)).insert("C" + std::to_string(k + 1), 1, 0);
    b.block("C1000").rect(0, 0, 1, 1);
    for (int k = 0; k < 40; ++k) {
        b.block("F" + std::to_string(k)).insert("F" + std::to_string(k + 1), 0, 0);
        b.block("F" + std::to_string(k)).insert("F" + std::to_string(k + 1), 1, 0);
    }
    b.block("F40").line(0, 0, 1, 1);
    b.model().insert("SELF", 0, 0);
    b.insert("C0", 0, 0);
    b.insert("F0", 0, 0);
    return b;
}

} // namespace morvane::tests
