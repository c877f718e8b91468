// Expands the content package's compact meshes and sounds (web/pack_content.py describes the
// forms) back into the engine's own files, in the browser's file system, before the game starts;
// a promise of how many files it expanded.
'use strict';
window.trainUnpackContent = function (FS, root) {
  function expandWav(src) {
    const out = new Uint8Array(src);  // a copy; the header stays as it is
    out.set([0x52, 0x49, 0x46, 0x46]);  // "RIFF"
    const dv = new DataView(out.buffer);
    let off = 12;
    while (off + 8 <= out.length) {
      const id = String.fromCharCode(out[off], out[off + 1], out[off + 2], out[off + 3]);
      const size = dv.getUint32(off + 4, true), body = off + 8;
      if (id === 'data') {
        const n = size / 2;
        let prev = 0;
        for (let i = 0; i < n; i++) {
          prev = (prev + (src[body + i] | (src[body + n + i] << 8))) & 0xffff;
          dv.setUint16(body + 2 * i, prev, true);
        }
        break;
      }
      off = body + size + (size & 1);
    }
    return out;
  }
  function expand(src) {
    const dv = new DataView(src.buffer, src.byteOffset, src.byteLength);
    const V = dv.getUint32(8, true), flags = dv.getUint32(12, true), S = dv.getUint32(16, true);
    const head = 20 + 4 * S;
    let n = 0;
    for (let s = 0; s < S; s++) n += dv.getUint32(20 + 4 * s, true);
    const per = 3 + (flags & 1 ? 3 : 0) + (flags & 2 ? 4 : 0) + (flags & 4 ? 2 : 0) + (flags & 8 ? 2 : 0);
    const out = new Uint8Array(head + 4 * V * per + 4 * n);
    const od = new DataView(out.buffer);
    out.set(src.subarray(0, head));
    out[3] = 0x48;  // "TMSH"
    let off = head, o = head;
    const mode = dv.getUint32(off, true);
    off += 4;
    if (mode) {
      const lo = [0, 1, 2].map((a) => dv.getFloat32(off + 4 * a, true));
      const step = [0, 1, 2].map((a) => dv.getFloat32(off + 12 + 4 * a, true));
      off += 24;
      for (let a = 0; a < 3; a++) {
        let q = 0;
        for (let v = 0; v < V; v++, off += 2) {
          q = (q + dv.getUint16(off, true)) & 0xffff;
          od.setFloat32(o + 4 * (3 * v + a), lo[a] + q * step[a], true);
        }
      }
      o += 12 * V;
      if (mode === 2) {
        // Flat-shaded triangles: each vertex's normal is its triangle's; uv0 is (x, y) / 2.
        const p = new Float32Array(out.buffer.slice(head, head + 12 * V));
        for (let k = 0; k < V / 3; k++) {
          const a = 9 * k;
          const e1 = [p[a + 3] - p[a], p[a + 4] - p[a + 1], p[a + 5] - p[a + 2]];
          const e2 = [p[a + 6] - p[a], p[a + 7] - p[a + 1], p[a + 8] - p[a + 2]];
          const n = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]];
          const len = Math.hypot(n[0], n[1], n[2]) || 1;
          for (let j = 0; j < 3; j++)
            for (let i = 0; i < 3; i++) od.setFloat32(o + 4 * (9 * k + 3 * j + i), n[i] / len, true);
        }
        o += 12 * V;
        for (let v = 0; v < V; v++) {
          od.setFloat32(o + 8 * v, p[3 * v] * 0.5, true);
          od.setFloat32(o + 8 * v + 4, p[3 * v + 1] * 0.5, true);
        }
        o += 8 * V;
      }
      for (const [bit, c] of mode === 1 ? [[1, 3], [2, 4]] : []) {
        if (!(flags & bit)) continue;
        for (let i = 0; i < c * V; i++) od.setFloat32(o + 4 * i, dv.getInt8(off + i) / 127, true);
        off += c * V;
        o += 4 * c * V;
      }
      for (const bit of mode === 1 ? [4, 8] : []) {
        if (!(flags & bit)) continue;
        out.set(src.subarray(off, off + 8 * V), o);
        off += 8 * V;
        o += 8 * V;
      }
    } else {
      const len = 4 * V * per;
      out.set(src.subarray(off, off + len), o);
      off += len;
      o += len;
    }
    let prev = 0;
    for (let i = 0; i < n; i++, off += 4, o += 4) {
      prev = (prev + dv.getUint32(off, true)) >>> 0;
      od.setUint32(o, prev, true);
    }
    return out;
  }
  // The files to expand, then expanded a few milliseconds at a time, so the page keeps drawing.
  const files = [];
  (function walk(dir) {
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const path = dir + '/' + name;
      if (FS.isDir(FS.stat(path).mode)) walk(path);
      else if (name.endsWith('.mesh') || name.endsWith('.wav')) files.push(path);
    }
  })(root);
  return new Promise((resolve, reject) => {
    let next = 0, count = 0;
    (function slice() {
      try {
        const until = Date.now() + 12;
        while (next < files.length && Date.now() < until) {
          const path = files[next++];
          const b = FS.readFile(path);
          const tag = String.fromCharCode(b[0], b[1], b[2], b[3]);
          if (tag === 'TMSQ' && b.length >= 24) FS.writeFile(path, expand(b));
          else if (tag === 'TWDL') FS.writeFile(path, expandWav(b));
          else continue;
          count++;
        }
      } catch (e) {
        reject(e);
        return;
      }
      if (next < files.length) setTimeout(slice, 0);
      else resolve(count);
    })();
  });
};
