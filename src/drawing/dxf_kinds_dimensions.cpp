// Dimensions, leaders, multileaders and tables: the kinds drawn from a style, a block or both.

#include "internal/dxf_kinds.h"
#include "platform/text_case.h"

#include <algorithm>
#include <array>
#include <functional>
#include <unordered_set>

namespace morvane::drawing::dxf {

namespace {

// A multileader's record, read group by group: after CONTEXT_DATA{ its context (the content,
// the arrowhead's size) with a LEADER{ section per branch holding the branch's LEADER_LINE{
// vertices; after the context's closing 301 its own properties (line type and colour, dogleg,
// the arrowhead block, the content's colours).
class MultiLeaderReading {
  public:
    // The state is needed because codes change meaning with the section: 290 tells in the context
    // whether there is text, in a branch whether its last point is set, and among the properties
    // whether there is a landing. Groups before CONTEXT_DATA{ are skipped.
    void take(const Group& g) {
        switch (in_) {
        case In::Start:
            if (g.code == 300 && g.text() == "CONTEXT_DATA{")
                in_ = In::Context;
            break;
        case In::Context:
            context(g);
            break;
        case In::Branch:
            branch(g);
            break;
        case In::Line:
            // 305 closes the line. The calls of back() rest on the way here: a 302 has added the
            // branch and a 304 the line before this state is entered.
            if (g.code == 305)
                in_ = In::Branch;
            else if (g.code == 10)
                m_.branches.back().lines.back().push_back({g.real(), 0, 0});
            else if ((g.code == 20 || g.code == 30) && !m_.branches.back().lines.back().empty())
                setPoint(m_.branches.back().lines.back().back(), g, 10);
            break;
        case In::Properties:
            properties(g);
            break;
        }
    }

    // The style named in the context wins over the one among the properties. Complete only when
    // all groups have been taken.
    Handle textStyle() const { return textStyle_ ? textStyle_ : styleTextStyle_; }

    // The multileader read, its blocks named by their records.
    MultiLeader finish(const std::unordered_map<Handle, std::string>& blockNames,
                       const TextDecoder& decoder) {
        // The dogleg needs both flags, 290 and 291 of the properties.
        m_.doglegShown &= landing_;
        // A size given in the context is used as it stands; the one among the properties still has
        // to be scaled, so 4 at scale 25 gives 100.
        if (!contextArrowSize_)
            m_.arrowSize = styleArrowSize_ * scale_;
        if (auto arrow = blockNames.find(arrowRecord_); arrow != blockNames.end())
            m_.arrowBlock = arrow->second;
        if (hasText_) {
            // The pieces of a long text were joined undecoded and are decoded here at once, since
            // a character of several bytes may be split between two groups.
            text_.text = decoder.decode(content_);
            // A direction, if there is one, decides the rotation; the angle counts only without
            // it.
            text_.rotation = textDirection_.x != 0 || textDirection_.y != 0
                                 ? directionAngle(textDirection_)
                                 : textAngle_ * kDeg;
            m_.text = std::move(text_);
        }
        // The block must be both switched on by 296 and known by its record; otherwise the
        // multileader has none.
        if (auto name = blockNames.find(blockRecord_); hasBlock_ && name != blockNames.end()) {
            block_.block = name->second;
            m_.block = std::move(block_);
        }
        // The parts are moved out, so finish can be called only once.
        return std::move(m_);
    }

  private:
    void context(const Group& g) {
        // These calls may see every group, since the point codes (12 to 16 and those 10 and 20
        // above them) share none with the switch below.
        setPoint(text_.position, g, 12);
        setPoint(textDirection_, g, 13);
        setPoint(block_.position, g, 15);
        setPoint(block_.scale, g, 16);
        switch (g.code) {
        case 302:
            m_.branches.emplace_back();
            // Reset for each branch, or the 290 of one would take away the last point of the next.
            landingUnset_ = false;
            in_ = In::Branch;
            break;
        case 301:
            in_ = In::Properties;
            break;
        case 40:
            scale_ = g.real(1);
            break;
        case 140:
            m_.arrowSize = g.real();
            contextArrowSize_ = true;
            break;
        case 290:
            hasText_ = g.integer() != 0;
            break;
        case 304:
            // Kept as raw bytes until finish, as the decoder depends on a style that may be named
            // later.
            content_ += g.value;
            break;
        case 340:
            textStyle_ = g.handle();
            break;
        case 41:
            text_.height = g.real();
            break;
        case 43:
            text_.width = g.real();
            break;
        case 42:
            textAngle_ = g.real(); // radians
            break;
        case 171:
            // The nine attachments run from 1, top left, to 9, bottom right.
            text_.attachment = std::clamp(g.small(1), 1, 9);
            break;
        case 90:
            m_.textColour = static_cast<PackedColour>(g.integer());
            break;
        case 296:
            hasBlock_ = g.integer() != 0;
            break;
        case 341:
            blockRecord_ = g.handle();
            break;
        case 46:
            block_.rotation = g.real() * kDeg;
            break;
        case 93:
            m_.blockColour = static_cast<PackedColour>(g.integer());
            break;
        default:
            break;
        }
    }

    // A branch's last point (10) ends its lines unless 290 says it is not set; the landing
    // line leaves it along 11 for the length 40.
    void branch(const Group& g) {
        MultiLeaderBranch& b = m_.branches.back();
        if (g.code == 304) {
            b.lines.emplace_back();
            in_ = In::Line;
        } else if (g.code == 303) {
            // Decided only when the branch closes, so it does not matter whether the flag or the
            // point comes first.
            if (landingUnset_)
                b.landing.reset();
            in_ = In::Context;
        } else if (g.code == 10 || g.code == 20 || g.code == 30) {
            // The point is made by its first coordinate; without any, the branch has no landing.
            setPoint(b.landing ? *b.landing : b.landing.emplace(), g, 10);
        } else if (g.code == 290) {
            landingUnset_ = g.integer() == 0;
        } else if (g.code == 40) {
            b.doglegLength = g.real();
        } else {
            setPoint(b.dogleg, g, 11);
        }
    }

    void properties(const Group& g) {
        switch (g.code) {
        case 170:
            m_.linesShown = g.integer() != 0;
            break;
        case 91:
            m_.lineColour = static_cast<PackedColour>(g.integer());
            break;
        case 171:
            // A missing or impossible weight is taken from the block, as for the other parts drawn
            // in place of an entity.
            m_.lineweight = lineweightOf(&g, kLineweightByBlock);
            break;
        case 290:
            landing_ = g.integer() != 0;
            break;
        case 291:
            m_.doglegShown = g.integer() != 0;
            break;
        case 342:
            arrowRecord_ = g.handle();
            break;
        case 42:
            styleArrowSize_ = g.real();
            break;
        case 343:
            styleTextStyle_ = g.handle();
            break;
        case 92:
            // This and 93 below set the same colours as the context does; the properties come
            // after the context, so theirs stand.
            m_.textColour = static_cast<PackedColour>(g.integer());
            break;
        case 93:
            m_.blockColour = static_cast<PackedColour>(g.integer());
            break;
        default:
            break;
        }
    }

    enum class In { Start, Context, Branch, Line, Properties } in_ = In::Start;
    MultiLeader m_;
    MText text_;
    Insert block_;
    std::string content_;
    Vec3 textDirection_;
    double textAngle_ = 0, scale_ = 1, styleArrowSize_ = 0;
    // landing_ starts true so that a record without the flag keeps its dogleg.
    bool hasText_ = false, hasBlock_ = false, contextArrowSize_ = false, landing_ = true;
    bool landingUnset_ = false; // the branch being read says its last point is not set
    Handle blockRecord_ = 0, arrowRecord_ = 0, textStyle_ = 0, styleTextStyle_ = 0;
};

} // namespace

// ---- DIMENSION ----

Dimension EntityReader::dimensionOf(const Groups& r, std::size_t n) {
    // The first two points are there even when the file lacks them, as zeros; the others are added
    // only when given. An aligned dimension with 10, 11, 13 and 14 thus has four points, the
    // measured ones at 2 and 3, where writeDimension looks for them.
    Dimension d;
    Vec3 points[6];
    bool given[6] = {};
    static const int codes[6] = {10, 11, 13, 14, 15, 16};
    for (std::size_t k = 0; k < n; ++k) {
        const Group& g = r[k];
        for (int i = 0; i < 6; ++i)
            if (g.code == codes[i] || g.code == codes[i] + 10 || g.code == codes[i] + 20) {
                setPoint(points[i], g, codes[i]);
                given[i] = true;
            }
        // The low three bits of 70 hold the type and the higher ones are flags: 33 is 32 + 1, and
        // so aligned.
        if (g.code == 2)
            d.block = text(g);
        else if (g.code == 1)
            d.text = rawText(g);
        else if (g.code == 70)
            d.aligned = (g.small() & 7) == 1;
    }
    d.points = {points[0], points[1]};
    for (int i = 2; i < 6; ++i)
        if (given[i])
            d.points.push_back(points[i]);
    return d;
}

// What a dimension is drawn from when the drawing has no picture of it.
DimensionDefinition EntityReader::dimensionDefinition(const Groups& r, std::size_t n,
                                                      const Vec3& extrusion) const {
    DimensionDefinition d;
    d.extrusion = extrusion;
    for (std::size_t k = 0; k < n; ++k) {
        const Group& g = r[k];
        // Fields without a group keep the defaults of the definition. The style's group may come
        // after the text, so the decoder is sought in the whole record.
        readField(g, {{10, &d.definition},
                      {11, &d.textMiddle},
                      {13, &d.points[0]},
                      {14, &d.points[1]},
                      {15, &d.points[2]},
                      {16, &d.arcPoint},
                      {70, &d.type},
                      {50, &d.angle},
                      {53, &d.textRotation}});
        if (g.code == 1)
            d.text = decoderOf(r, n).decode(g.value);
    }
    return d;
}

bool EntityReader::dimension(const KindInput& in, Entity& e) {
    e.geometry = dimensionOf(in.r, in.n);
    // The entity is remembered by its address and must not move until makeDimensionParts has run.
    // Its extrusion must have been read by now, as it is copied into the definition.
    pendingDimensions_.push_back(
        {&e, dimensionDefinition(in.r, in.n, e.extrusion), tables_.dimensionStyleOf(in.r, in.n)});
    return true;
}

void writeDimension(EntityWriting& w, const Entity& e) {
    const Dimension& g = *e.get<Dimension>();
    Out& o = w.o;
    // A point the dimension lacks is written as the origin, so that each group is present.
    auto at = [&](std::size_t k) { return k < g.points.size() ? g.points[k] : Vec3{}; };
    o.pair(100, "AcDbDimension");
    if (!g.block.empty())
        o.pair(2, g.block);
    o.point(10, at(0));
    o.point(11, at(1));
    o.integer(70, g.aligned ? 1 : 0);
    o.pair(1, g.text);
    o.pair(100, "AcDbAlignedDimension");
    o.point(13, at(2));
    o.point(14, at(3));
    // A rotated dimension is a kind of aligned one in DXF: its marker follows the aligned section
    // instead of replacing it.
    if (!g.aligned)
        o.pair(100, "AcDbRotatedDimension");
    writeExtrusion(o, e);
}

// The parts of the dimensions whose picture block is missing or empty, from their
// definition and style, once the blocks and the styles they name are known.
void EntityReader::makeDimensionParts(const std::vector<std::unique_ptr<BlockInfo>>& blocks) {
    std::unordered_set<std::string> drawn; // upper-cased names of blocks with entities
    for (const auto& info : blocks)
        if (!info->entities.empty())
            drawn.insert(platform::asciiUpper(info->name));
    // A block without entities counts as missing here, so a dimension naming one gets parts of its
    // own.
    const std::function<bool(const std::string&)> hasBlock = [&](const std::string& name) {
        return drawn.count(platform::asciiUpper(name)) != 0;
    };
    for (PendingDimension& pending : pendingDimensions_) {
        const Dimension* d = pending.entity->get<Dimension>();
        if (!d || hasBlock(d->block))
            continue;
        DimStyle& style = pending.style;
        // The handles are matched to the names by position. A handle that is set and known
        // replaces the name; otherwise the name in the style stays.
        std::string* arrows[3] = {&style.arrow, &style.arrow1, &style.arrow2};
        for (int k = 0; k < 3; ++k)
            if (auto name = tables_.blockNames.find(style.arrowHandles[k]);
                style.arrowHandles[k] != 0 && name != tables_.blockNames.end())
                *arrows[k] = name->second;
        // The handle is turned into a name first, because the search below goes by name.
        for (const TextStyle& text : tables_.textStyles)
            if (style.textStyleHandle != 0 && text.handle == style.textStyleHandle)
                style.textStyle = text.name;
        // A text style of fixed height sets the text's height, whatever DIMTXT says.
        for (const TextStyle& text : tables_.textStyles)
            if (platform::equalsIgnoringCase(
                    text.name, style.textStyle.empty() ? "Standard" : style.textStyle)) {
                // The height is stored before scaling: a fixed height of 350 at scale 100 becomes
                // 3.5. A scale of zero or less counts as 1.
                if (text.height > 0 && std::isfinite(text.height))
                    style.textHeight = text.height / (style.scale > 0 ? style.scale : 1);
                style.textWidthFactor = text.widthFactor;
                break;
            }
        pending.entity->get<Dimension>()->parts =
            dimensionParts(pending.definition, style, hasBlock);
    }
    // The swap gives the list's memory back, which clear would not, and drops the entity addresses
    // it held.
    std::vector<PendingDimension>().swap(pendingDimensions_);
}

// ---- ARC_DIMENSION, LARGE_RADIAL_DIMENSION: drawn by their block, written again as read ----

bool EntityReader::otherDimension(const KindInput& in, Entity& e) {
    e.geometry = dimensionOf(in.r, in.n);
    // The mark tells which kind the dimension was read as, since its geometry alone looks like
    // that of any other.
    e.readAs = in.type == "ARC_DIMENSION" ? ReadAs::ArcDimension : ReadAs::LargeRadialDimension;
    return true;
}

// ---- LEADER, written again as read ----

// A leader: its line through its vertices (10), in world coordinates, and where its
// arrowhead is on (71), a closed filled arrow of its dimension style's size at the first.
Parts EntityReader::leaderParts(const Groups& r, std::size_t n) {
    Polyline path;
    // The vertices are in world coordinates, so the path is a 3D one and keeps each z.
    path.is3d = true;
    for (std::size_t k = 0; k < n; ++k) {
        const Group& g = r[k];
        if (g.code == 10)
            path.points.push_back({g.real(), 0, 0});
        else if ((g.code == 20 || g.code == 30) && !path.points.empty())
            setPoint(path.points.back(), g, 10);
    }
    // One zero bulge per vertex: all segments are straight.
    path.bulges.assign(path.points.size(), 0);
    Parts parts;
    auto add = [&](Geometry geometry) {
        Entity& part = parts.entities.emplace_back();
        // Colour and weight by block make the parts take those of the leader itself.
        part.color = kColorByBlock;
        part.lineweight = kLineweightByBlock;
        part.geometry = std::move(geometry);
    };
    // A missing 71 counts as on. Two equal first vertices would leave the arrowhead without a
    // direction, so none is drawn.
    const bool arrow =
        intOf(r, 71, 1) != 0 && path.points.size() >= 2 && !(path.points[0] == path.points[1]);
    // Both points are copied before the path is moved away on the next line.
    const Vec3 tip = arrow ? path.points[0] : Vec3{}, from = arrow ? path.points[1] : Vec3{};
    add(std::move(path));
    if (arrow) {
        const DimStyle style = tables_.dimensionStyleOf(r, n);
        add(closedArrow(tip, from, style.scaled(style.arrowSize, 2.5)));
    }
    return parts;
}

bool EntityReader::leader(const KindInput& in, Entity& e) {
    e.geometry = leaderParts(in.r, in.n);
    e.readAs = ReadAs::Leader;
    return true;
}

// ---- MULTILEADER, written again as read ----

// A multileader, its text decoded by the style it names.
MultiLeader EntityReader::multiLeaderOf(const Groups& r, std::size_t n) const {
    MultiLeaderReading reading;
    for (std::size_t k = 0; k < n; ++k)
        reading.take(r[k]);
    // Only after the loop is the text style certain, and with it the decoder.
    return reading.finish(tables_.blockNames, texts_.decoderOfStyle(reading.textStyle()));
}

bool EntityReader::multiLeader(const KindInput& in, Entity& e) {
    // The layer is passed on to the parts, so it must have been read before this is called.
    e.geometry = Parts{multiLeaderParts(multiLeaderOf(in.r, in.n), e.layer)};
    e.readAs = ReadAs::MultiLeader;
    return true;
}

// ---- ACAD_TABLE, written again as read ----

// A table is drawn by the anonymous block it references, placed at its insertion point
// and turned to its direction (11): a block reference without scale, rows or columns.
Insert EntityReader::tableReference(const Groups& r, std::size_t n) {
    Insert table;
    Vec3 direction{1, 0, 0};
    for (std::size_t k = 0; k < n; ++k) {
        const Group& g = r[k];
        setPoint(table.position, g, 10);
        setPoint(direction, g, 11);
        // The first name is the block's; any later 2 is passed over.
        if (g.code == 2 && table.block.empty())
            table.block = text(g);
    }
    // A direction of zero length has no angle and leaves the rotation as it was.
    if (direction.x != 0 || direction.y != 0)
        table.rotation = directionAngle(direction);
    return table;
}

// The handle of a table's style (342 after its AcDbTable marker).
Handle EntityReader::tableStyleOf(const Groups& r, std::size_t n) {
    bool table = false;
    for (std::size_t k = 0; k < n; ++k) {
        // A 342 before the marker is not the table's style and is passed over.
        table = table || (r[k].code == 100 && r[k].text() == "AcDbTable");
        if (table && r[k].code == 342)
            return r[k].handle();
    }
    return 0;
}

// A table's grid from its own groups (after its AcDbTable marker): the insertion point
// (10) and direction (11), row heights (141) and column widths (142), then per cell (171
// on) its span (175 columns, 176 rows), fill (283 on, 63 colour) and borders (visibility
// 289, 285, 286, 288 and colour 69, 65, 66, 68: top, right, bottom, left). A cell's value
// (301 to 304) holds groups of its own.
TableGrid EntityReader::tableGrid(const Groups& r, std::size_t n) const {
    TableGrid grid;
    std::size_t k = 0;
    // The insertion point may stand in the block reference's section, ahead of the marker. In a
    // record without the marker k ends at n, and the grid has no cells.
    while (k < n && !(r[k].code == 100 && r[k].text() == "AcDbTable"))
        setPoint(grid.position, r[k++], 10);
    // Points into grid.cells, where adding a cell may move the others, so it is set anew at each
    // 171.
    TableCell* cell = nullptr;
    bool filled = false, inValue = false;
    int fillColour = -1;
    // A cell's fill flag and colour may come in either order, so its background is settled only at
    // its end: colour 1 without the flag gives -1, no fill.
    auto finish = [&] {
        if (cell)
            cell->background = filled ? fillColour : -1;
    };
    for (; k < n; ++k) {
        const Group& g = r[k];
        // Everything up to ACVALUE_END is skipped, or the value's own codes would be taken for
        // those of the cell.
        if (inValue) {
            inValue = !(g.code == 304 && g.text() == "ACVALUE_END");
            continue;
        }
        if (!cell) {
            setPoint(grid.position, g, 10);
            setPoint(grid.direction, g, 11);
        }
        // The side is the index into both border arrays. Visibility codes lie above 100 and colour
        // codes below, which tells them apart further down: 285 shows or hides the right border,
        // 65 colours it.
        const int side = g.code == 289 || g.code == 69   ? 0
                         : g.code == 285 || g.code == 65 ? 1
                         : g.code == 286 || g.code == 66 ? 2
                         : g.code == 288 || g.code == 68 ? 3
                                                         : -1;
        if (g.code == 141 && !cell)
            grid.rowHeights.push_back(g.real());
        else if (g.code == 142 && !cell)
            grid.columnWidths.push_back(g.real());
        else if (g.code == 171) {
            // Must come before the new cell is added, while the pointer to the last one still
            // holds.
            finish();
            cell = &grid.cells.emplace_back();
            filled = false;
            fillColour = -1;
        } else if (!cell) {
            continue;
        } else if (g.code == 301 && g.text() == "CELL_VALUE") {
            inValue = true;
        } else if (g.code == 175) {
            cell->columns = g.small(1);
        } else if (g.code == 176) {
            cell->rows = g.small(1);
        } else if (g.code == 283) {
            filled = g.integer() != 0;
        } else if (g.code == 63) {
            fillColour = g.small(-1);
        } else if (side >= 0 && g.code > 100) {
            cell->borderShown[side] = g.integer(1) != 0;
        } else if (side >= 0) {
            const int colour = g.small(kColorByBlock);
            // Colours run from 0, by block, to 256, by layer; anything else is taken as by block.
            cell->borderColour[side] = colour >= 0 && colour <= 256 ? colour : kColorByBlock;
        }
    }
    // No 171 follows the last cell, so it is finished here.
    finish();
    return grid;
}

bool EntityReader::table(const KindInput& in, Entity& e) {
    e.geometry = tableReference(in.r, in.n);
    e.readAs = ReadAs::Table;
    // As with dimensions, the address is kept, so the entity must stay in place until
    // makeTableParts has run.
    pendingTables_.push_back({&e, tableGrid(in.r, in.n), tableStyleOf(in.r, in.n)});
    return true;
}

// Tables whose block draws no borders (no lines at all, or no block) are drawn by their
// grid's backgrounds, their block and the grid's borders, in that order.
void EntityReader::makeTableParts(const std::vector<std::unique_ptr<BlockInfo>>& blocks,
                                  const std::unordered_map<Handle, TableBorders>& styles) {
    std::unordered_map<std::string, const BlockInfo*> byName;
    // Names are compared in upper case, and the first of two equal ones stays.
    for (const auto& info : blocks)
        byName.emplace(platform::asciiUpper(info->name), info.get());
    for (PendingTable& pending : pendingTables_) {
        const Insert* table = pending.entity->get<Insert>();
        auto block = table ? byName.find(platform::asciiUpper(table->block)) : byName.end();
        const bool hasLines =
            block != byName.end() &&
            std::any_of(block->second->entities.begin(), block->second->entities.end(),
                        [](const std::shared_ptr<Entity>& e) {
                            // Only the block's own entities are looked at, not those of blocks
                            // placed inside it.
                            const EntityType t = e->type();
                            return t == EntityType::Line || t == EntityType::LwPolyline ||
                                   t == EntityType::Polyline;
                        });
        if (!table || hasLines)
            continue;
        // An unknown style leaves the borders the grid already had.
        if (auto style = styles.find(pending.style); style != styles.end())
            pending.grid.borders = style->second;
        std::vector<Entity> parts = tableGridParts(pending.grid);
        // Without anything to draw from the grid, the table stays a plain block reference.
        if (parts.empty())
            continue;
        Entity content;
        content.color = kColorByBlock;
        content.lineweight = kLineweightByBlock;
        // The reference is copied, as the entity's geometry is replaced below and table points
        // into it.
        content.geometry = *table;
        content.extrusion = pending.entity->extrusion;
        // The first line marks where the borders begin; the block goes in just before it, above
        // the fills and below the borders. With no line it goes last.
        const auto borders = std::find_if(parts.begin(), parts.end(), [](const Entity& e) {
            return e.type() == EntityType::Line;
        });
        parts.insert(borders, std::move(content));
        pending.entity->geometry = Parts{std::move(parts)};
    }
    std::vector<PendingTable>().swap(pendingTables_);
}

std::span<const EntityKind> dimensionKinds() {
    // The kinds without a writing function are those marked by readAs, which are written from
    // their groups as read.
    static const EntityKind kinds[] = {
        {"DIMENSION", &EntityReader::dimension, writeDimension},
        {"ARC_DIMENSION", &EntityReader::otherDimension},
        {"LARGE_RADIAL_DIMENSION", &EntityReader::otherDimension},
        {"LEADER", &EntityReader::leader},
        {"MULTILEADER", &EntityReader::multiLeader},
        {"ACAD_TABLE", &EntityReader::table},
    };
    return kinds;
}

} // namespace morvane::drawing::dxf
