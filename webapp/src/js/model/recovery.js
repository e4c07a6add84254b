// When the engine's worker stops (a file that inflates past its memory,
// say), the page starts a fresh one and opens every file again from the
// bytes it holds. The documents name their files by source id, which stays
// the same, so their pages, order, selection and undo history are kept as
// they were. The file the engine was reading or drawing when it stopped is
// closed with the documents that use it, and remembered: one that stops the
// engine twice is not opened again. No DOM: the tests drive it in Node.
//
// engine: open(src, file, password, {held}) and hold(promise) (engine.js);
// wb: the Workbench; opening: Map of source id to {name, file} for the
// files being opened now (not yet among wb.sources).

const STRIKES_REFUSED = 2;
const KEY_BYTES = 4 << 20;

export class Recovery {
  constructor({ wb, engine, opening = new Map() }) {
    this.wb = wb;
    this.engine = engine;
    this.opening = opening;
    this.strikes = new Map(); // file key -> times it stopped the engine
    this.running = null;
  }

  // The engine stopped with this error (code "lost", `src` the file it was
  // on, or null). Resolves once the other files are open again to
  // {culprits: [file names], closed: [document names], released: [source
  // ids]}; a stop while that runs is handled by the same run.
  lost(error) {
    if (!this.running) {
      this.running = this.run(error?.src ?? null);
      this.engine.hold(this.running);
      this.running.finally(() => (this.running = null)).catch(() => {});
    }
    return this.running;
  }

  // Opens the files again in a fresh worker, as after a stop, to give back
  // the memory a worker took (see Engine.onHeavy).
  renew() {
    if (this.running) return this.running;
    this.engine.drop();
    return this.lost(null);
  }

  async run(first) {
    const { wb, engine } = this;
    const result = { culprits: [], closed: [], released: [] };
    let blame = first;
    let struck = true;
    for (;;) {
      if (blame) {
        const source = wb.sources.get(blame) ?? this.opening.get(blame);
        if (source) {
          result.culprits.push(source.name);
          if (struck && source.file) await this.strike(source.file);
        }
        const { names, released } = wb.dropSource(blame);
        result.closed.push(...names);
        result.released.push(...released);
      }
      blame = null;
      for (const source of [...wb.sources.values()]) {
        try {
          await engine.open(source.id, source.file, source.password ?? "", { held: true });
        } catch (e) {
          // Stopped again: by this file, or by another the worker was on.
          // A file that no longer opens at all is closed too, without a strike.
          struck = e?.code === "lost";
          blame = struck ? (e.src ?? source.id) : source.id;
          break;
        }
      }
      if (!blame) return result;
    }
  }

  // A key for a file's bytes (a Blob or a Uint8Array): its size and the
  // digest of its first and last KEY_BYTES (a large file is not read whole
  // for it). Without a digest at hand (an insecure context), the size and name.
  async key(bytes) {
    const file = bytes instanceof Blob ? bytes : new Blob([bytes]);
    const subtle = globalThis.crypto?.subtle;
    if (!subtle) return `${file.size}:${file.name ?? ""}`;
    const ends = file.size > 2 * KEY_BYTES ? new Blob([file.slice(0, KEY_BYTES), file.slice(-KEY_BYTES)]) : file;
    const digest = new Uint8Array(await subtle.digest("SHA-256", await ends.arrayBuffer()));
    return `${file.size}:${Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join("")}`;
  }

  async strike(file) {
    const key = await this.key(file);
    this.strikes.set(key, (this.strikes.get(key) ?? 0) + 1);
  }

  // Whether this file (a Blob or a Uint8Array) stopped the engine twice
  // already. Files of another size are answered without reading them.
  async refused(file) {
    const size = `${file.size ?? file.byteLength}:`;
    if (![...this.strikes.keys()].some((k) => k.startsWith(size))) return false;
    return (this.strikes.get(await this.key(file)) ?? 0) >= STRIKES_REFUSED;
  }
}
