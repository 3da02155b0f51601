// The DWG converter on the corpus's largest DWG, beside a reference copy of the converter
// measured in the same run (runs alternate, medians of each):
//
//     node bench/dwg2dxf_bench.mjs REFERENCE/dwg2dxf.mjs [RUNS]
//
// The reference copy needs its packages beside it (node_modules, a link will do).

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const converter = path.join(here, '..', 'tools', 'dwg2dxf', 'dwg2dxf.mjs');
const corpus = process.env.MORVANE_CORPUS_DIR ?? path.join(here, '..', '..', 'shared', 'corpus');
const [reference, runsText] = process.argv.slice(2);
if (!reference) {
    process.stderr.write('usage: node bench/dwg2dxf_bench.mjs REFERENCE/dwg2dxf.mjs [RUNS]\n');
    process.exit(2);
}
const runs = Number(runsText ?? 5);
const folder = path.join(corpus, 'dwg');
const largest = fs
    .readdirSync(folder)
    .filter((name) => name.endsWith('.dwg'))
    .map((name) => path.join(folder, name))
    .sort((a, b) => fs.statSync(b).size - fs.statSync(a).size)[0];
const output = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'dwg2dxf-bench-')), 'out.dxf');

function once(script) {
    const start = performance.now();
    const run = spawnSync(process.execPath, ['--liftoff-only', script, largest, output]);
    const seconds = (performance.now() - start) / 1000;
    if (run.status !== 0) throw new Error(`${script}: ${run.stderr}`);
    return seconds;
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const times = { converter: [], reference: [] };
for (let i = 0; i < runs; i++) {
    times.reference.push(once(reference));
    times.converter.push(once(converter));
}
fs.rmSync(path.dirname(output), { recursive: true, force: true });
const [now, before] = [median(times.converter), median(times.reference)];
const megabytes = fs.statSync(largest).size / 1e6;
console.log(`${path.basename(largest)} (${megabytes.toFixed(1)} MB), medians of ${runs}:`);
console.log(`  converter ${now.toFixed(2)} s, reference ${before.toFixed(2)} s: ${(now / before).toFixed(2)}x`);
