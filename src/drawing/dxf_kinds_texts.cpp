// The texts and what carries them: single-line texts, attribute definitions, texts in
// columns, feature control frames, and block references with their attributes.

#include "internal/dxf_kinds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace morvane::drawing::dxf {

namespace {

// Shared by TEXT, ATTDEF and ATTRIB. The vertical alignment is left to the callers, because TEXT
// carries it in group 73 and the other two in 74.
void writeText(Out& o, const Text& t) {
    o.pair(100, "AcDbText");
    o.point(10, t.position);
    o.real(40, t.height);
    o.pair(1, t.text);
    o.real(50, t.rotation);
    o.real(41, t.widthFactor);
    if (t.oblique != 0)
        o.real(51, t.oblique);
    if (!t.style.empty())
        o.pair(7, t.style);
    o.integer(72, t.hAlign);
    // Either alignment alone calls for the second point: hAlign 0 with vAlign 2 still writes it.
    // When it is left out, readText puts the position in its place.
    if (t.hAlign != 0 || t.vAlign != 0)
        o.point(11, t.alignPoint);
}

void writeMText(Out& o, const MText& m) {
    o.pair(100, "AcDbMText");
    o.point(10, m.position);
    o.real(40, m.height);
    o.real(41, m.width);
    o.integer(71, m.attachment);
    if (!m.style.empty())
        o.pair(7, m.style);
    // Long texts go in chunks of 250 bytes, cut between UTF-8 characters.
    std::string_view rest = m.text;
    // 600 bytes of ASCII go out as 250 and 250 under code 3, then 100 under code 1; a text of
    // exactly 250 bytes skips the loop.
    while (rest.size() > 250) {
        std::size_t cut = 250;
        // Bytes 0x80 to 0xBF continue a character. If a two-byte character lies at 249 and 250,
        // the cut moves back to 249 and the whole character opens the next chunk.
        while (cut > 0 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80)
            --cut;
        o.pair(3, rest.substr(0, cut));
        rest.remove_prefix(cut);
    }
    // The remainder goes under code 1 even when the text is empty; mtextOf puts this group after
    // all the 3s.
    o.pair(1, rest);
    // The rotation is held in degrees but written as a direction, which mtextOf prefers to an
    // angle in group 50.
    double r = m.rotation * std::numbers::pi / 180;
    o.point(11, {std::cos(r), std::sin(r), 0});
}

// An insert's attributes follow it, closed by a SEQEND.
void writeAttributes(EntityWriting& w, const Entity& e, const Insert& insert) {
    Out& o = w.o;
    // The attributes have no extrusion of their own here, so each is written with that of the
    // insert.
    for (const TaggedText& a : insert.attributes) {
        writeSubHeader(w, e, "ATTRIB");
        writeText(o, a);
        o.pair(100, "AcDbAttribute");
        o.pair(2, a.tag);
        o.integer(70, a.invisible ? 1 : 0);
        o.integer(74, a.vAlign);
        writeExtrusion(o, e);
    }
    writeSubHeader(w, e, "SEQEND");
}

} // namespace

// ---- TEXT ----

void EntityReader::readText(const Groups& r, std::size_t n, Text& t, int vAlignCode) {
    const TextDecoder& decoder = decoderOf(r, n);
    bool aligned = false;
    for (std::size_t k = 0; k < n; ++k) {
        const Group& g = r[k];
        readField(g, {{10, &t.position},
                      {11, &t.alignPoint},
                      {40, &t.height},
                      {50, &t.rotation},
                      {41, &t.widthFactor, 1},
                      {51, &t.oblique},
                      {72, &t.hAlign},
                      {vAlignCode, &t.vAlign}});
        // Remembers whether the file gave a second point at all, since a point left at its default
        // could also be a real one.
        aligned |= g.code == 11;
        if (g.code == 1)
            t.text = decoder.decode(g.value);
        else if (g.code == 7)
            t.style = text(g);
    }
    if (!aligned)
        t.alignPoint = t.position;
}

bool EntityReader::text(const KindInput& in, Entity& e) {
    Text t;
    readText(in.r, in.n, t, 73);
    e.geometry = std::move(t);
    return true;
}

void writeTextKind(EntityWriting& w, const Entity& e) {
    const Text& g = *e.get<Text>();
    writeText(w.o, g);
    w.o.pair(100, "AcDbText");
    w.o.integer(73, g.vAlign);
    writeExtrusion(w.o, e);
}

// ---- ATTDEF ----

void EntityReader::readTagged(const Groups& r, std::size_t n, TaggedText& a) {
    // Code 74 holds the vertical alignment both for definitions and for the attributes of an
    // insert.
    readText(r, n, a, 74);
    if (const Group* tag = find(r, 2))
        a.tag = text(*tag);
    // Only the lowest bit is kept: flags of 5 make the attribute invisible, flags of 4 leave it
    // visible, and the writers give back just 1 or 0.
    a.invisible = intOf(r, 70) & 1;
}

bool EntityReader::attributeDefinition(const KindInput& in, Entity& e) {
    AttDef a;
    readTagged(in.r, in.n, a);
    e.geometry = std::move(a);
    return true;
}

void writeAttributeDefinition(EntityWriting& w, const Entity& e) {
    const AttDef& g = *e.get<AttDef>();
    writeText(w.o, g);
    w.o.pair(100, "AcDbAttributeDefinition");
    // The tag stands in for the prompt too, as readTagged takes nothing from group 3.
    w.o.pair(3, g.tag);
    w.o.pair(2, g.tag);
    w.o.integer(70, g.invisible ? 1 : 0);
    w.o.integer(74, g.vAlign);
    writeExtrusion(w.o, e);
}

// ---- MTEXT, its further columns ----

MText EntityReader::mtextOf(const Groups& r, std::size_t n, const Vec3& extrusion) {
    MText m;
    std::string chunks, last;
    Vec3 direction;
    bool hasDirection = false;
    double angle = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const Group& g = r[k];
        readField(g, {{10, &m.position},
                      {11, &direction},
                      {40, &m.height},
                      {41, &m.width},
                      {50, &angle}, // radians
                      {71, &m.attachment, 1}});
        hasDirection |= g.code == 11 || g.code == 21 || g.code == 31;
        if (g.code == 1)
            last = g.value;
        else if (g.code == 3)
            chunks += g.value;
        else if (g.code == 7)
            m.style = text(g);
    }
    // Chunks are joined as raw bytes and decoded once, so a multi-byte character split between two
    // groups still decodes whole. The code 1 piece ends the text wherever it stood among the
    // groups.
    m.text = decoderOf(r, n).decode(chunks + last);
    // A usable direction wins over the angle, whichever came first. One such as (0, 0, 1) has no
    // heading in the xy plane, so the angle decides.
    if (hasDirection && (direction.x != 0 || direction.y != 0)) {
        m.rotation = directionAngle(direction);
    } else {
        // The angle turns in the plane of the extrusion: onto the world from there.
        Transform ocs = ocsTransform(extrusion);
        // With extrusion (0, 0, -1) the plane's x axis is the world's negative x, so an angle of 0
        // becomes a rotation of 180 degrees.
        const Vec3 d = ocs.apply({std::cos(angle), std::sin(angle), 0});
        m.rotation = directionAngle(d);
    }
    return m;
}

// Older files keep each further column of a text in columns as an MTEXT of its own, named
// in the first one's extended data; those become columns of the first.
void EntityReader::linkColumns(const Groups& r, Entity* first) {
    // Any other 1000 string closes the list, so handles in unrelated extended data are not taken
    // for columns. Only the links are noted here; the columns are joined when the document is
    // assembled, once all entities are read.
    bool inList = false;
    for (const Group& g : r) {
        if (g.code == 1000)
            inList = g.text() == "ACAD_MTEXT_COLUMNS_BEGIN";
        else if (inList && g.code == 1005 && g.handle() != 0)
            columnOf_.emplace(g.handle(), first);
    }
}

bool EntityReader::mtext(const KindInput& in, Entity& e) {
    // The extrusion must already be in place: the reader fills the shared groups of an entity
    // before it calls the kind's own function.
    e.geometry = mtextOf(in.r, in.n, e.extrusion);
    linkColumns(in.r, &e);
    return true;
}

// Further columns go as texts of their own.
void writeMTextKind(EntityWriting& w, const Entity& e) {
    const MText& mtext = *e.get<MText>();
    writeMText(w.o, mtext);
    writeExtrusion(w.o, e);
    // A column is a bare MText without layer, colour or owner, so it borrows those of the first
    // text. The handle is not copied, as two records must not share one.
    for (const MText& column : mtext.columns) {
        Entity header;
        header.layer = e.layer;
        header.color = e.color;
        header.trueColor = e.trueColor;
        header.owner = e.owner;
        writeHeader(w, header, "MTEXT");
        writeMText(w.o, column);
    }
}

// ---- TOLERANCE: drawn as its text, written again as read ----

// A feature control frame's text (1) from its insertion point (10) along its direction (11),
// its compartments' %%v separators shown as vertical bars, at its dimension style's text
// height.
MText EntityReader::toleranceText(const Groups& r, std::size_t n) {
    const TextDecoder& decoder = decoderOf(r, n);
    MText text;
    const DimStyle style = tables_.dimensionStyleOf(r, n);
    text.height = style.scaled(style.textHeight, 2.5);
    text.attachment = 4; // middle left
    Vec3 direction{1, 0, 0};
    for (std::size_t k = 0; k < n; ++k) {
        setPoint(text.position, r[k], 10);
        setPoint(direction, r[k], 11);
        if (r[k].code == 1)
            text.text = decoder.decode(r[k].value);
    }
    // "0.1%%vA%%vB" becomes "0.1|A|B". Each replacement removes a separator and cannot form a new
    // one, so the search comes to an end.
    for (const char* separator : {"%%v", "%%V"})
        for (std::size_t at; (at = text.text.find(separator)) != std::string::npos;)
            text.text.replace(at, 3, "|");
    text.rotation = std::atan2(direction.y, direction.x) * 180 / std::numbers::pi;
    return text;
}

bool EntityReader::tolerance(const KindInput& in, Entity& e) {
    e.geometry = toleranceText(in.r, in.n);
    // Any value but Itself makes the reader keep the entity's groups, which the drawn text alone
    // could not restore.
    e.readAs = ReadAs::Tolerance;
    return true;
}

// ---- INSERT, its ATTRIB records and their SEQEND ----

bool EntityReader::insert(const KindInput& in, Entity& e) {
    Insert i;
    in.each([&](const Group& g) {
        readField(g, {{10, &i.position},
                      {41, &i.scale.x, 1},
                      {42, &i.scale.y, 1},
                      {43, &i.scale.z, 1},
                      {50, &i.rotation},
                      {70, &i.columns, 1},
                      {71, &i.rows, 1},
                      {44, &i.columnSpacing},
                      {45, &i.rowSpacing}});
        if (g.code == 2)
            i.block = text(g);
    });
    // Zero or negative counts become 1, so an insert stands for at least one copy of its block.
    i.columns = std::max(1, i.columns);
    i.rows = std::max(1, i.rows);
    e.geometry = std::move(i);
    // The ATTRIB records that follow find their insert through this pointer. The entity is held by
    // a shared_ptr, so its address stays the same when it joins its block.
    insert_ = &e;
    return true;
}

void EntityReader::attribute(const Groups& r) {
    // An attribute with no insert open has nothing to belong to and is dropped.
    if (!insert_)
        return;
    TaggedText a;
    // ownGroups stops before an embedded object, whose codes would otherwise overwrite the
    // attribute's own values.
    readTagged(r, ownGroups(r), a);
    insert_->get<Insert>()->attributes.push_back(std::move(a));
}

void writeInsert(EntityWriting& w, const Entity& e) {
    const Insert& g = *e.get<Insert>();
    Out& o = w.o;
    o.pair(100, "AcDbBlockReference");
    // Announces the records that writeAttributes adds below; both tests must stay the same.
    if (!g.attributes.empty())
        o.integer(66, 1);
    o.pair(2, g.block);
    o.point(10, g.position);
    o.real(41, g.scale.x);
    o.real(42, g.scale.y);
    o.real(43, g.scale.z);
    o.real(50, g.rotation);
    // A single copy needs no grid. With 3 columns and 1 row all four groups are written.
    if (g.columns > 1 || g.rows > 1) {
        o.integer(70, g.columns);
        o.integer(71, g.rows);
        o.real(44, g.columnSpacing);
        o.real(45, g.rowSpacing);
    }
    writeExtrusion(o, e);
    // Each attribute starts a record of its own, so every group of the insert, the extrusion
    // included, has to be out before.
    if (!g.attributes.empty())
        writeAttributes(w, e, g);
}

std::span<const EntityKind> textKinds() {
    // Static because the returned span only points at the table. TOLERANCE has no writer, as it is
    // saved from its kept groups.
    static const EntityKind kinds[] = {
        {"TEXT", &EntityReader::text, writeTextKind},
        {"ATTDEF", &EntityReader::attributeDefinition, writeAttributeDefinition},
        {"MTEXT", &EntityReader::mtext, writeMTextKind},
        {"TOLERANCE", &EntityReader::tolerance},
        {"INSERT", &EntityReader::insert, writeInsert},
    };
    return kinds;
}

} // namespace morvane::drawing::dxf
