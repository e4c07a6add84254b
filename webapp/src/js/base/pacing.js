// How far the engine may write ahead of the host. A save hands its pieces to
// the page as they are written, and the page passes them on to the host one
// at a time; writing is faster than that, and without a bound the pieces
// waiting in the page grew to half the document. The writer counts the
// pieces it handed on, the page says when it has passed one on, and the
// writer waits between its steps while too many are out. Pure: the tests
// run it in Node.

export class PieceFlow {
  constructor(ahead = 4) {
    this.ahead = ahead;
    this.out = 0;
    this.wake = null;
  }

  handed() {
    this.out++;
  }

  taken() {
    this.out = Math.max(0, this.out - 1);
    this.release();
  }

  // Lets a waiting room() look again (a piece taken, or the work cancelled).
  release() {
    const wake = this.wake;
    this.wake = null;
    wake?.();
  }

  // Resolves once at most `ahead` pieces are out, or when stop() says so.
  async room(stop = () => false) {
    while (this.out > this.ahead && !stop()) await new Promise((resolve) => (this.wake = resolve));
  }
}
