// Converts one DWG drawing to DXF for the built-in CAD server:
//
//     node --liftoff-only dwg2dxf.mjs INPUT.dwg OUTPUT.dxf
//
// Exit status 0 when OUTPUT holds the drawing; otherwise 1, with the reason on standard error.
// A drawing that the decoder reports as damaged (a checksum error) or cannot decode is refused
// rather than converted in part. The decoder is libredwg compiled to WebAssembly.

import fs from 'node:fs';
import { createModule } from '@mlightcad/libredwg-web';

// The decoder's error bits (libredwg's DWG_ERR_*): a wrong checksum means the file is
// damaged; from CLASSESNOTFOUND on the drawing could not be decoded at all.
const WRONG_CRC = 1;
const CRITICAL = 128;
const LAYER_TYPE = 51;

class Refusal extends Error {}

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

// The DXF writer of this decoder writes every layer's colour negative, which DXF reads as
// "layer off". Each LAYER record's colour (group 62) gets the sign of the layer's own state
// (found by its handle; a record the decoder gave no state for is on).
// Works on the text as bytes (latin1), so texts in any code page pass through unchanged, and
// refuses a file whose group codes went astray.
function mendLayerStates(dxf, off) {
    const lines = dxf.split('\n');
    const value = (i) => lines[i + 1].replace(/\r$/, '');
    const setValue = (i, text) => {
        const cr = lines[i + 1].endsWith('\r') ? '\r' : '';
        lines[i + 1] = text.padStart(value(i).length) + cr;
    };
    let inLayerTable = false;
    let record = null;
    const finishRecord = () => {
        if (!record || record.colourAt < 0) return;
        const colour = Math.abs(parseInt(value(record.colourAt), 10)) || 7;
        setValue(record.colourAt, String(off.get(record.handle) ? -colour : colour));
    };
    for (let i = 0; i + 1 < lines.length; i += 2) {
        const code = lines[i].trim();
        // The decoder writes some texts with bytes from beyond their end, line breaks among
        // them, which leaves the file unreadable from there on.
        if (!/^-?\d+$/.test(code))
            throw new Refusal(`the decoder wrote a damaged DXF (line ${i + 1} is no group code)`);
        if (code === '0') {
            finishRecord();
            record = null;
            const name = value(i).trim();
            if (name === 'ENDTAB') inLayerTable = false;
            else if (name === 'TABLE') inLayerTable = i + 3 < lines.length && lines[i + 2].trim() === '2' && value(i + 2).trim() === 'LAYER';
            else if (inLayerTable && name === 'LAYER') record = { handle: '', colourAt: -1 };
        } else if (record && code === '5') {
            record.handle = value(i).trim().toUpperCase();
        } else if (record && code === '62') {
            record.colourAt = i;
        }
    }
    finishRecord();
    return lines.join('\n');
}

async function convert(input, output) {
    const bytes = readInput(input);
    const libredwg = await createModule({ print: () => {}, printErr: () => {} });
    libredwg.FS.writeFile('/drawing.dwg', bytes);
    const read = libredwg.dwg_read_file('/drawing.dwg');
    if (read.error & (WRONG_CRC | CRITICAL)) throw new Refusal(decodeErrorText(read.error));
    const off = layersOff(libredwg, read.data);
    const written = libredwg.dwg_write_dxf('/drawing.dwg', '/drawing.dxf');
    if (written !== 0 || !libredwg.FS.analyzePath('/drawing.dxf').exists)
        throw new Refusal(decodeErrorText(written || CRITICAL));
    const dxf = Buffer.from(libredwg.FS.readFile('/drawing.dxf')).toString('latin1');
    fs.writeFileSync(output, Buffer.from(mendLayerStates(dxf, off), 'latin1'));
}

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
