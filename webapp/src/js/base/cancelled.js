// A long job the user stopped, thrown where it stops (a save between its
// chunks, a job before the engine starts): told apart from a failure by its
// code, which the engine's own cancel shares.

export class Cancelled extends Error {
  code = "cancelled";
}
