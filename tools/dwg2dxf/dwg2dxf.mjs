// Converts one DWG drawing to DXF for the built-in CAD server:
//
//     node --liftoff-only dwg2dxf.mjs INPUT.dwg OUTPUT.dxf
//
// Exit status 0 when OUTPUT holds the drawing; otherwise 1, with the reason on standard error.
// A drawing that the decoder reports as damaged (a checksum error) or cannot decode is refused
// rather than converted in part. The decoder is libredwg compiled to WebAssembly.
//
// The library's DXF writer takes a file and decodes it itself: it runs in a worker thread while
// this thread decodes the drawing for what the writer gets wrong: the layers' on/off states,
// bytes from beyond the end of some texts, and the entities it leaves out. Those this script
// writes itself from the decoded objects (multileaders, tables, wipeouts, images, attributes);
// the others are reported on standard output, one line per kind: "not carried: COUNT KIND".

import fs from 'node:fs';
import { Worker, isMainThread, parentPort, workerData } from 'node:worker_threads';
import { createModule } from '@mlightcad/libredwg-web';

// The decoder's error bits (libredwg's DWG_ERR_*): a wrong checksum means the file is
// damaged; from CLASSESNOTFOUND on the drawing could not be decoded at all.
const WRONG_CRC = 1;
const CRITICAL = 128;
const LAYER_TYPE = 51;
const BLOCK_HEADER_TYPE = 49;
const ENTITY = 0; // supertype
const UNKNOWN_OBJECT = 0xffff;
const MODEL = '*MODEL_SPACE', PAPER = '*PAPER_SPACE'; // owners known by name
const R2000 = 25, R2007 = 34; // version numbers of R2000 (AC1015) and R2007 (AC1021)
// The line weights (1/100 mm) by the index a DWG holds; then by layer, by block, default.
const LINEWEIGHTS = [0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120,
    140, 158, 200, 211];
LINEWEIGHTS[29] = -1;
LINEWEIGHTS[30] = -2;
LINEWEIGHTS[31] = -3;

class Refusal extends Error {}

const quiet = { print: () => {}, printErr: () => {} };

// The worker thread: the library's DXF of the drawing, as bytes, or why there is none.
async function writeDxf(bytes) {
    const libredwg = await createModule(quiet);
    libredwg.FS.writeFile('/drawing.dwg', bytes);
    const written = libredwg.dwg_write_dxf('/drawing.dwg', '/drawing.dxf');
    if (written !== 0 || !libredwg.FS.analyzePath('/drawing.dxf').exists)
        return { error: written || CRITICAL };
    return { dxf: libredwg.FS.readFile('/drawing.dxf') };
}

if (!isMainThread) {
    let result;
    try {
        result = await writeDxf(workerData);
    } catch (e) {
        result = { failure: e.message };
    }
    parentPort.postMessage(result, result.dxf ? [result.dxf.buffer] : []);
}

function writeInWorker(bytes) {
    return new Promise((resolve, reject) => {
        const worker = new Worker(new URL(import.meta.url), { workerData: bytes });
        worker.once('message', resolve);
        worker.once('error', reject);
        worker.once('exit', (code) => reject(new Error(`the DXF writer ended (${code})`)));
    });
}

function readInput(path) {
    let bytes;
    try {
        bytes = fs.readFileSync(path);
    } catch (e) {
        throw new Refusal(`cannot read ${path}: ${e.code ?? e.message}`);
    }
    if (!/^AC10\d\d/.test(bytes.subarray(0, 6).toString('latin1')))
        throw new Refusal(`${path} is not a DWG drawing`);
    return bytes;
}

const CRITICAL_REASONS = [
    [8192, 'out of memory'],
    [4096, 'a read error'],
    [2048, 'not a valid DWG file'],
    [1024, 'an internal decoder error'],
    [512, 'a data page is missing'],
    [256, 'a section is missing'],
    [128, 'its classes are missing'],
];

function decodeErrorText(code) {
    if (code & WRONG_CRC) return 'the drawing is damaged (checksum error)';
    const reason = CRITICAL_REASONS.find(([bit]) => code & bit);
    return `the drawing cannot be decoded: ${reason ? reason[1] : `error ${code}`}`;
}

const hex = (value) => BigInt(value).toString(16).toUpperCase();

// Whether each layer is off, by its handle in upper-case hexadecimal as DXF writes it.
function layersOff(libredwg, data) {
    const off = new Map();
    const count = libredwg.dwg_get_num_objects(data);
    for (let i = 0; i < count; i++) {
        const object = libredwg.dwg_get_object(data, i);
        if (!object || libredwg.dwg_object_get_fixedtype(object) !== LAYER_TYPE) continue;
        const layer = libredwg.dwg_object_to_object_tio(object);
        const handle = libredwg.dwg_object_get_handle_object(object).value;
        off.set(handle.toString(16).toUpperCase(), !!libredwg.dwg_dynapi_entity_value(layer, 'off').data);
    }
    return off;
}

// The drawing's entities as the decoder read them, in their order: { object, handle }, and
// { handle, owner, name, unread } for an object of a class the decoder could not read, which
// counts as an entity when a block lists it among its entities (R2004 on) or its class says so.
function decodedEntities(libredwg, data) {
    const entities = [];
    const blockRecords = [];
    const unread = new Map(); // object type -> { name, entity, handles }
    const count = libredwg.dwg_get_num_objects(data);
    for (let i = 0; i < count; i++) {
        const object = libredwg.dwg_get_object(data, i);
        if (!object) continue;
        const type = libredwg.dwg_object_get_fixedtype(object);
        if (type === BLOCK_HEADER_TYPE) {
            blockRecords.push(object);
        } else if (libredwg.dwg_object_get_supertype(object) === ENTITY) {
            entities.push({ object, handle: hex(libredwg.dwg_obj_get_handle_value(object)) });
        } else if (type === UNKNOWN_OBJECT) {
            const number = libredwg.dwg_object_get_type(object);
            let kind = unread.get(number);
            if (!kind) {
                const klass = number >= 500 ? libredwg.dwg_get_class(data, number - 500) : null;
                const named = klass && klass.num === number && /^[A-Z][A-Z0-9_]*$/.test(klass.dxfname);
                kind = {
                    name: named ? klass.dxfname : `entities of an unknown class (${number})`,
                    entity: named && klass.item_class_id === 0x1f2,
                    handles: [],
                };
                unread.set(number, kind);
            }
            kind.handles.push(hex(libredwg.dwg_obj_get_handle_value(object)));
        }
    }
    if (unread.size === 0) return entities;
    const ownerOf = new Map(); // entity handle -> block record handle, as blocks list them
    for (const object of blockRecords) {
        const record = libredwg.dwg_object_to_object_tio(object);
        const owned = libredwg.dwg_dynapi_entity_value(record, 'num_owned').data ?? 0;
        const list = owned > 0 ? libredwg.dwg_dynapi_entity_value(record, 'entities').data : 0;
        const handle = hex(libredwg.dwg_obj_get_handle_value(object));
        if (list)
            for (const ref of libredwg.dwg_ptr_to_object_ref_array(list, owned))
                ownerOf.set(hex(ref.absolute_ref), handle);
    }
    for (const kind of unread.values())
        for (const handle of kind.handles)
            if (kind.entity || ownerOf.has(handle))
                entities.push({ handle, owner: ownerOf.get(handle) ?? '', name: kind.name, unread: true });
    return entities;
}

// An entity's owner and kind as the decoder read them.
function describe(libredwg, e) {
    const entity = libredwg.dwg_object_to_entity(e.object);
    e.owner = hex(libredwg.dwg_object_entity_get_ownerhandle_object(entity).absolute_ref);
    // Before R2004 an entity of model or paper space may name no owner: its mode says.
    const mode = libredwg.dwg_object_entity_get_entmode(entity);
    if (e.owner === '0' && (mode === 1 || mode === 2)) e.owner = mode === 2 ? MODEL : PAPER;
    e.name = libredwg.dwg_object_get_dxfname(e.object);
}

const SUBENTITIES = new Set(['ATTRIB', 'VERTEX', 'SEQEND']);
const TAB = 9, LF = 10, CR = 13, ZERO = 48, NINE = 57, MINUS = 45, SPACE = 32;

// One pass over the library's DXF (as bytes): checks that every group code is a number, gives
// each LAYER record's colour the sign of the layer's own state (the library writes every
// layer's colour negative, which DXF reads as "off"), and notes what the entities written need:
// their handles and where each record ends, the blocks' names and where their entities end.
function scanDxf(dxf, layersOff) {
    const written = new Map(); // entity handle -> { end: where its record ends, owner }
    const blockNames = new Map(); // block record handle -> name (bytes)
    const layerNames = new Map(); // layer handle -> name (bytes)
    const blockEnds = new Map(); // block record handle -> offset of its ENDBLK
    let entitiesEnd = -1; // offset of the ENTITIES section's ENDSEC
    const layoutBlocks = new Map(); // *MODEL_SPACE, *PAPER_SPACE -> block record handle
    const length = dxf.length;
    let section = '', table = '', type = '';
    let relevant = false; // in the sections of tables, blocks and entities
    let recordStart = -1, handle = '', owner = '', name = null, colourAt = -1, colourEnd = -1;

    const finishRecord = (at) => {
        if (!relevant) return;
        if ((type === 'BLOCK' || type === 'ENDBLK') && handle) written.set(handle, { end: at, owner });
        if (type === 'LAYER' && table === 'LAYER') {
            if (colourAt >= 0) mendColour(dxf, colourAt, colourEnd, layersOff.get(handle));
            if (name) layerNames.set(handle, name);
        } else if (type === 'BLOCK' && section === 'BLOCKS') {
            if (name) blockNames.set(owner, name);
            const text = name ? name.toString('latin1').toUpperCase() : '';
            if (text === MODEL || text === PAPER) layoutBlocks.set(text, owner);
            currentBlock = owner;
        } else if (type === 'ENDBLK' && section === 'BLOCKS') {
            blockEnds.set(currentBlock, recordStart);
        } else if (handle && (section === 'ENTITIES' || section === 'BLOCKS')) {
            written.set(handle, { end: at, owner });
            // Attributes and vertices belong to the entity before them: it ends after them.
            if (SUBENTITIES.has(type)) {
                if (written.has(mainHandle)) written.get(mainHandle).end = at;
                if (type === 'SEQEND') seqends.set(mainHandle, recordStart);
            } else {
                mainHandle = handle;
            }
        }
    };
    let currentBlock = '', mainHandle = '';
    let line = 0, crlf = true;
    const cuts = []; // [from, to): bytes of the library's DXF left out
    const seqends = new Map(); // entity handle -> offset of the SEQEND after its attributes
    for (let at = 0; at < length; ) {
        // The group code: spaces, an optional minus and digits.
        let p = at;
        while (p < length && dxf[p] === SPACE) p++;
        const digits = p;
        if (p < length && dxf[p] === MINUS) p++;
        let code = 0;
        while (p < length && dxf[p] >= ZERO && dxf[p] <= NINE) code = code * 10 + dxf[p++] - ZERO;
        if (p < length && dxf[p] === CR) p++;
        if (p === digits || (p < length && dxf[p] !== LF)) {
            if (p >= length) break; // the end of the file
            // Bytes from beyond the end of a text, with a line break among them, can leave the
            // file unreadable from there on.
            throw new Refusal(`the decoder wrote a damaged DXF (line ${line + 1} is no group code)`);
        }
        if (at === 0) crlf = dxf[p - 1] === CR;
        // The value: up to the line's end (in a file of CR LF lines a lone LF is none). The
        // library's writer copies some texts with bytes from beyond their end: what follows a
        // control character in a text is such bytes, and is left out.
        const valueStart = p + 1;
        let q = valueStart, junk = -1;
        if (textCode(code)) {
            for (; q < length; q++) {
                const b = dxf[q];
                if (b >= SPACE || b === TAB) continue;
                if (b === LF && (!crlf || dxf[q - 1] === CR)) break;
                if (junk < 0 && !(b === CR && crlf && dxf[q + 1] === LF)) junk = q;
            }
        } else {
            q = dxf.indexOf(LF, valueStart);
            if (q < 0) q = length;
        }
        const next = q + 1;
        let end = q;
        if (crlf && end > valueStart && dxf[end - 1] === CR) end--;
        if (junk >= 0 && junk < end) {
            cuts.push([junk, end]);
            end = junk;
        }
        if (code === 0) {
            finishRecord(at);
            type = dxf.toString('latin1', valueStart, end).trim();
            recordStart = at;
            handle = owner = '';
            name = null;
            colourAt = -1;
            if (type === 'ENDSEC') {
                if (section === 'ENTITIES') entitiesEnd = at;
                section = '';
                relevant = false;
            } else if (type === 'ENDTAB') {
                table = '';
            }
        } else if (code === 2 && (type === 'SECTION' || type === 'TABLE')) {
            const value = dxf.toString('latin1', valueStart, end).trim();
            if (type === 'SECTION') {
                section = value;
                relevant = section === 'ENTITIES' || section === 'BLOCKS' || section === 'TABLES';
            } else {
                table = value;
            }
        } else if (code === 2 && (type === 'LAYER' || type === 'BLOCK')) {
            name = dxf.subarray(valueStart, end);
        } else if (!relevant) {
            // Nothing more is needed from the other sections.
        } else if (code === 5) {
            handle = dxf.toString('latin1', valueStart, end).trim().toUpperCase();
        } else if (code === 330 && !owner) {
            owner = dxf.toString('latin1', valueStart, end).trim().toUpperCase();
        } else if (code === 62 && type === 'LAYER') {
            colourAt = valueStart;
            colourEnd = end;
        }
        at = next;
        line += 2;
    }
    finishRecord(length);
    return { written, blockNames, layerNames, blockEnds, entitiesEnd, layoutBlocks, cuts, seqends };
}

// Whether the values of a group code are texts (DXF's string codes).
function textCode(code) {
    return (
        code <= 9 ||
        (code >= 100 && code <= 109) ||
        (code >= 300 && code <= 309) ||
        (code >= 410 && code <= 419) ||
        (code >= 430 && code <= 439) ||
        (code >= 470 && code <= 479) ||
        code === 999 ||
        (code >= 1000 && code <= 1009)
    );
}

// The colour of a LAYER record, in place: the same width, its sign that of the layer's state
// (a record the decoder gave no state for is on).
function mendColour(dxf, from, to, off) {
    const text = dxf.toString('latin1', from, to);
    const colour = Math.abs(parseInt(text, 10)) || 7;
    const value = String(off ? -colour : colour).padStart(to - from);
    if (value.length === to - from) dxf.write(value, from, 'latin1');
}

// Group-by-group DXF text of one entity, in the library's layout (CR LF, codes right-aligned).
class Record {
    constructor(unicode) {
        this.parts = [];
        this.unicode = unicode;
    }
    add(code, value) {
        this.parts.push(Buffer.from(`${String(code).padStart(3)}\r\n`, 'latin1'));
        if (Buffer.isBuffer(value)) this.parts.push(value, Buffer.from('\r\n', 'latin1'));
        else this.parts.push(Buffer.from(`${value}\r\n`, this.unicode ? 'utf8' : 'latin1'));
        return this;
    }
    real(code, value) {
        return this.add(code, Number.isFinite(value) ? String(value) : '0.0');
    }
    point(code, p, withZ = true) {
        this.real(code, p?.x ?? 0).real(code + 10, p?.y ?? 0);
        return withZ ? this.real(code + 20, p?.z ?? 0) : this;
    }
    bytes() {
        return Buffer.concat(this.parts);
    }
}

// Writes the entities the library's writer leaves out, from their decoded objects.
class EntityWriter {
    constructor(libredwg, data, scan) {
        this.libredwg = libredwg;
        this.scan = scan;
        const version = libredwg.dwg_get_version_type(data);
        this.unicode = version >= R2007;
        this.lineweights = version >= R2000 ? LINEWEIGHTS : null;
    }
    value(tio, field) {
        return this.libredwg.dwg_dynapi_entity_value(tio, field).data;
    }
    sub(pointer, subclass, field) {
        return this.libredwg.dwg_dynapi_subclass_value(pointer, subclass, field).data;
    }
    refHandle(ref) {
        return ref ? hex(this.libredwg.dwg_ref_get_absref(ref)) : '0';
    }
    // A text of the decoded object as the DXF holds it: code-page bytes before R2007, UTF-8
    // from it on. Before R2007 the decoder gives some texts (those of multileaders) as if their
    // bytes were UTF-16: two bytes a character, which are taken back.
    text(value) {
        const text = String(value.data ?? '');
        if (this.unicode) return text;
        if (value.bin) return Buffer.from(value.bin);
        if (![...text].some((c) => c.charCodeAt(0) > 0xff)) return Buffer.from(text, 'latin1');
        const bytes = Buffer.from(text, 'utf16le');
        const end = bytes.indexOf(0);
        return end < 0 ? bytes : bytes.subarray(0, end);
    }

    // The groups every entity starts with: type, handle, owner, layer, colour, line type.
    common(record, e, type) {
        const l = this.libredwg;
        const entity = l.dwg_object_to_entity(e.object);
        record.add(0, type).add(5, e.handle).add(330, e.owner).add(100, 'AcDbEntity');
        const layer = hex(l.dwg_object_entity_get_layer_object_ref(entity).handleref.value);
        record.add(8, this.scan.layerNames.get(layer) ?? '0');
        const colour = l.dwg_object_entity_get_color_object(entity);
        if (colour.method === 0xc2 || colour.method === 0xc3) {
            if (colour.index >= 0 && colour.index < 256) record.add(62, colour.index);
            if (colour.method === 0xc2) record.add(420, colour.rgb & 0xffffff);
        } else if (colour.method === 0xc1 || colour.index === 0) {
            record.add(62, 0);
        }
        // Line weights (from R2000 on) by their index; 29 is "by layer", which DXF leaves out.
        const weight = this.lineweights ? this.lineweights[l.dwg_object_entity_get_line_weight(entity)] : -1;
        if (weight !== undefined && weight !== -1) record.add(370, weight);
        if (l.dwg_object_entity_get_invisible(entity)) record.add(60, 1);
        return record;
    }

    // The entity's DXF text, or null for a kind this writer does not carry.
    write(e) {
        const l = this.libredwg;
        const tio = l.dwg_object_to_entity_tio(e.object);
        const record = new Record(this.unicode);
        switch (e.name) {
            case 'WIPEOUT':
            case 'IMAGE':
                return this.raster(record, e, tio);
            case 'ACAD_TABLE':
                return this.table(record, e, tio);
            case 'MULTILEADER':
                return this.multileader(record, e, tio);
            case 'ATTRIB':
                return this.attribute(record, e, tio);
            default:
                return null;
        }
    }

    raster(record, e, tio) {
        this.common(record, e, e.name).add(100, 'AcDbRasterImage');
        record.add(90, this.value(tio, 'class_version') ?? 0);
        record.point(10, this.value(tio, 'pt0')).point(11, this.value(tio, 'uvec'));
        record.point(12, this.value(tio, 'vvec')).point(13, this.value(tio, 'image_size'), false);
        record.add(340, this.refHandle(this.value(tio, 'imagedef')));
        record.add(70, this.value(tio, 'display_props') ?? 7);
        record.add(280, this.value(tio, 'clipping') ?? 0);
        record.add(281, this.value(tio, 'brightness') ?? 50);
        record.add(282, this.value(tio, 'contrast') ?? 50);
        record.add(283, this.value(tio, 'fade') ?? 0);
        record.add(71, this.value(tio, 'clip_boundary_type') ?? 1);
        const count = this.value(tio, 'num_clip_verts') ?? 0;
        const vertices = count > 0 ? this.libredwg.dwg_ptr_to_point2d_array(this.value(tio, 'clip_verts'), count) : [];
        record.add(91, vertices.length);
        for (const v of vertices) record.point(14, v, false);
        if (e.name === 'WIPEOUT') record.add(100, 'AcDbWipeout');
        return record.bytes();
    }

    // An attribute of a block reference whose other attributes the DXF holds.
    attribute(record, e, tio) {
        const v = (field) => this.value(tio, field);
        const text = (field) => this.text(this.libredwg.dwg_dynapi_entity_value(tio, field));
        const elevation = v('elevation') ?? 0;
        const at = (p) => ({ x: p?.x ?? 0, y: p?.y ?? 0, z: elevation });
        this.common(record, e, 'ATTRIB').add(100, 'AcDbText').point(10, at(v('ins_pt')));
        record.real(40, v('height') ?? 1).add(1, text('text_value'));
        record.real(50, ((v('rotation') ?? 0) * 180) / Math.PI);
        record.real(41, v('width_factor') || 1).add(72, v('horiz_alignment') ?? 0);
        record.point(11, at(v('alignment_pt'))).add(100, 'AcDbAttribute');
        record.add(2, text('tag')).add(70, v('flags') ?? 0).add(74, v('vert_alignment') ?? 0);
        return record.bytes();
    }

    table(record, e, tio) {
        const block = this.scan.blockNames.get(this.refHandle(this.value(tio, 'block_header')));
        if (!block) return null;
        this.common(record, e, 'ACAD_TABLE').add(100, 'AcDbBlockReference').add(2, block);
        record.point(10, this.value(tio, 'ins_pt')).add(100, 'AcDbTable');
        record.point(11, this.value(tio, 'horiz_direction'));
        record.add(91, this.value(tio, 'num_rows') ?? 0).add(92, this.value(tio, 'num_cols') ?? 0);
        return record.bytes();
    }

    multileader(record, e, tio) {
        const l = this.libredwg;
        const v = (field) => this.value(tio, field);
        const context = tio + l.dwg_dynapi_entity_field_offset(tio, 'ctx');
        const ctx = (field) => this.sub(context, 'MLEADER_AnnotContext', field);
        const content = context + l.dwg_dynapi_subclass_field_offset('MLEADER_AnnotContext', 'content');
        const rawColour = (colour) => {
            if (!colour) return -1056964608; // by block
            if (colour.rgb && ((colour.rgb >>> 24) & 0xff) >= 0xc0) return colour.rgb >> 0;
            if (colour.index === 256) return -1073741824; // by layer
            if (colour.index > 0 && colour.index < 256) return ((0xc3 << 24) | colour.index) >> 0;
            return -1056964608;
        };
        this.common(record, e, 'MULTILEADER').add(100, 'AcDbMLeader').add(270, 2);
        record.add(300, 'CONTEXT_DATA{').real(40, ctx('scale_factor') ?? 1);
        record.point(10, ctx('content_base')).real(41, ctx('text_height') ?? 0);
        record.real(140, ctx('arrow_size') ?? 0).real(145, ctx('landing_gap') ?? 0);
        const hasText = !!ctx('has_content_txt'), hasBlock = !!ctx('has_content_blk');
        record.add(290, hasText ? 1 : 0);
        if (hasText) {
            const m = (field) => this.sub(content, 'MLEADER_Content_MText', field);
            const text = l.dwg_dynapi_subclass_value(content, 'MLEADER_Content_MText', 'default_text');
            record.add(304, this.text(text)).point(11, m('normal'));
            record.add(340, this.refHandle(m('style'))).point(12, m('location'));
            record.point(13, m('direction')).real(42, m('rotation') ?? 0).real(43, m('width') ?? 0);
            record.add(171, m('alignment') || v('justification') || 1);
            record.add(90, rawColour(m('color')));
        }
        record.add(296, hasBlock ? 1 : 0);
        if (hasBlock) {
            const b = (field) => this.sub(content, 'MLEADER_Content_Block', field);
            record.add(341, this.refHandle(b('block_table'))).point(14, b('normal'));
            record.point(15, b('location')).point(16, b('scale'));
            record.real(46, b('rotation') ?? 0).add(93, rawColour(b('color')));
        }
        record.point(110, ctx('base')).point(111, ctx('base_dir')).point(112, ctx('base_vert'));
        const leaders = ctx('num_leaders') ?? 0, leadersAt = ctx('leaders');
        const nodeSize = l.dwg_dynapi_subclass_size('LEADER_Node');
        const lineSize = l.dwg_dynapi_subclass_size('LEADER_Line');
        for (let i = 0; i < leaders; i++) {
            const node = leadersAt + i * nodeSize;
            const n = (field) => this.sub(node, 'LEADER_Node', field);
            record.add(302, 'LEADER{').add(290, n('has_lastleaderlinepoint') ? 1 : 0);
            record.add(291, n('has_dogleg') ? 1 : 0);
            if (n('has_lastleaderlinepoint')) record.point(10, n('lastleaderlinepoint'));
            if (n('has_dogleg')) record.point(11, n('dogleg_vector'));
            record.add(90, n('branch_index') ?? 0).real(40, n('dogleg_length') ?? 0);
            const lines = n('num_lines') ?? 0, linesAt = n('lines');
            for (let j = 0; j < lines; j++) {
                const line = linesAt + j * lineSize;
                const count = this.sub(line, 'LEADER_Line', 'num_points') ?? 0;
                const points = count > 0 ? l.dwg_ptr_to_point3d_array(this.sub(line, 'LEADER_Line', 'points'), count) : [];
                record.add(304, 'LEADER_LINE{');
                for (const p of points) record.point(10, p);
                record.add(91, this.sub(line, 'LEADER_Line', 'line_index') ?? j).add(305, '}');
            }
            record.add(303, '}');
        }
        record.add(301, '}');
        record.add(340, this.refHandle(v('mleaderstyle'))).add(90, v('flags') ?? 0);
        record.add(170, v('type') ?? 1).add(91, rawColour(v('line_color')));
        record.add(341, this.refHandle(v('line_ltype'))).add(171, v('line_linewt') ?? -2);
        record.add(290, v('has_landing') ? 1 : 0).add(291, v('has_dogleg') ? 1 : 0);
        record.real(41, v('landing_dist') ?? 0);
        if (v('arrow_handle')) record.add(342, this.refHandle(v('arrow_handle')));
        record.real(42, v('arrow_size') ?? 0).add(172, v('style_content') ?? 2);
        record.add(343, this.refHandle(v('text_style'))).add(92, rawColour(v('text_color')));
        if (v('block_style')) record.add(344, this.refHandle(v('block_style')));
        record.add(93, rawColour(v('block_color')));
        return record.bytes();
    }
}

// The library's DXF with the entities it left out put in: each after the entity before it in
// its block, else at its block's end. Returns the parts of the file and the kinds still left out.
function carryOver(libredwg, data, dxf, entities, scan) {
    const writer = new EntityWriter(libredwg, data, scan);
    const insertions = []; // [offset, bytes]
    const notCarried = new Map();
    const lastWritten = new Map(); // owner -> offset after the latest entity written so far
    const endOf = (owner) => {
        if ([...scan.layoutBlocks.values()].includes(owner) && scan.entitiesEnd >= 0) {
            // Model space and the current paper space are in the ENTITIES section.
            return scan.entitiesEnd;
        }
        return scan.blockEnds.get(owner) ?? -1;
    };
    for (const e of entities) {
        const held = e.unread ? undefined : scan.written.get(e.handle);
        if (held) {
            lastWritten.set(held.owner, held.end);
            continue;
        }
        if (!e.unread) describe(libredwg, e);
        e.owner = scan.layoutBlocks.get(e.owner) ?? e.owner;
        let text = null;
        if (!e.unread) {
            try {
                text = writer.write(e);
            } catch {
                text = null;
            }
        }
        // An attribute goes among the attributes of its block reference.
        const place = () =>
            e.name === 'ATTRIB' ? scan.seqends.get(e.owner) ?? -1 : lastWritten.get(e.owner) ?? endOf(e.owner);
        const at = text ? place() : -1;
        if (at < 0) {
            notCarried.set(e.name, (notCarried.get(e.name) ?? 0) + 1);
            continue;
        }
        insertions.push([at, text]);
    }
    // Edits in the order of the file: [offset, bytes put in, offset where the file goes on].
    const edits = insertions.map(([at, text]) => [at, text, at]);
    for (const [from, to] of scan.cuts) edits.push([from, null, to]);
    edits.sort((a, b) => a[0] - b[0]);
    const parts = [];
    let from = 0;
    for (const [at, text, on] of edits) {
        parts.push(dxf.subarray(from, at));
        if (text) parts.push(text);
        from = on;
    }
    parts.push(dxf.subarray(from));
    return { parts, notCarried };
}

async function convert(input, output) {
    const bytes = readInput(input);
    // The library's writer takes a file and decodes it again: it runs beside the decode here.
    const writing = writeInWorker(bytes);
    writing.catch(() => {}); // when the decode here refuses the drawing, that is the reason
    const libredwg = await createModule(quiet);
    libredwg.FS.writeFile('/drawing.dwg', bytes);
    const read = libredwg.dwg_read_file('/drawing.dwg');
    libredwg.FS.unlink('/drawing.dwg');
    if (read.error & (WRONG_CRC | CRITICAL)) throw new Refusal(decodeErrorText(read.error));
    const off = layersOff(libredwg, read.data);
    const decoded = decodedEntities(libredwg, read.data);
    const result = await writing;
    if (result.failure) throw new Error(result.failure);
    if (!result.dxf) throw new Refusal(decodeErrorText(result.error));
    const dxf = Buffer.from(result.dxf.buffer, result.dxf.byteOffset, result.dxf.byteLength);
    const scan = scanDxf(dxf, off);
    const { parts, notCarried } = carryOver(libredwg, read.data, dxf, decoded, scan);
    const file = fs.openSync(output, 'w');
    try {
        for (const part of parts) fs.writeSync(file, part);
    } finally {
        fs.closeSync(file);
    }
    for (const [kind, count] of [...notCarried].sort())
        process.stdout.write(`not carried: ${count} ${kind}\n`);
}

async function main() {
    const [input, output] = process.argv.slice(2);
    if (!input || !output) {
        process.stderr.write('usage: node --liftoff-only dwg2dxf.mjs INPUT.dwg OUTPUT.dxf\n');
        process.exit(2);
    }
    try {
        await convert(input, output);
        process.exit(0);
    } catch (e) {
        const reason = e instanceof Refusal ? e.message : `the decoder failed: ${e.message}`;
        process.stderr.write(`dwg2dxf: ${reason}\n`);
        process.exit(1);
    }
}

if (isMainThread) await main();
