// A failure of the PDF engine, with a code the page acts on ("password",
// "damaged", "engine", "cancelled", ...): thrown in the worker and built
// again on the page's side from what the worker sends.
export class EngineError extends Error {
  constructor(code, message) {
    super(message || code);
    this.code = code;
  }
}
