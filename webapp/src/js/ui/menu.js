// A button that opens a menu of commands (the toolbar's Tools): the arrow
// keys, Home, End and the first letters move among the items, Enter or Space
// runs one, Escape closes and gives the button the focus back, Tab or a click
// elsewhere closes. An item that cannot run now is marked aria-disabled and
// passed over by the keys, as the toolbar's own buttons are when off.

export class MenuButton {
  // button: the menu's button; menu: the element of role menu, holding the
  // items (role menuitem) whose own click handlers do the work.
  constructor(button, menu) {
    this.button = button;
    this.menu = menu;
    this.typed = "";
    this.typedAt = 0;
  }

  get isOpen() {
    return !this.menu.hidden;
  }

  items() {
    return [...this.menu.querySelectorAll('[role="menuitem"]')];
  }

  enabledItems() {
    return this.items().filter((item) => !isOff(item));
  }

  // The items' own click handlers must not see a click on one that is off
  // (a script's click() included), so it is stopped before it reaches them.
  wire() {
    const { button, menu } = this;
    button.addEventListener("click", () => (this.isOpen ? this.close(true) : this.open("first")));
    button.addEventListener("keydown", (e) => {
      if (e.altKey || e.ctrlKey || e.metaKey) return;
      if (e.key === "ArrowDown" || e.key === "ArrowUp") {
        e.preventDefault();
        this.open(e.key === "ArrowUp" ? "last" : "first");
      }
    });
    menu.addEventListener(
      "click",
      (e) => {
        const item = e.target.closest?.('[role="menuitem"]');
        if (!item) return;
        if (isOff(item)) {
          e.preventDefault();
          e.stopPropagation();
          return;
        }
        // The focus goes back to the button first: a dialog the item opens
        // gives it back there when it closes.
        if (this.isOpen) this.close(true);
      },
      true,
    );
    menu.addEventListener("keydown", (e) => this.onKey(e));
    menu.addEventListener("mousemove", (e) => {
      const item = e.target.closest?.('[role="menuitem"]');
      if (item && !isOff(item) && document.activeElement !== item) item.focus();
    });
    // A press anywhere else closes the menu and leaves the focus where it went.
    document.addEventListener(
      "pointerdown",
      (e) => {
        if (this.isOpen && !menu.contains(e.target) && !button.contains(e.target)) this.close(false);
      },
      true,
    );
    menu.addEventListener("focusout", (e) => {
      if (this.isOpen && e.relatedTarget && !menu.contains(e.relatedTarget) && e.relatedTarget !== button) this.close(false);
    });
  }

  // where: "first" or "last" enabled item takes the focus; with none on, the
  // menu itself has it, so that Escape still closes it.
  open(where = "first") {
    const { button, menu } = this;
    menu.hidden = false;
    button.setAttribute("aria-expanded", "true");
    this.place();
    const on = this.enabledItems();
    const target = where === "last" ? on.at(-1) : on[0];
    (target ?? menu).focus();
  }

  close(refocus) {
    if (!this.isOpen) return;
    this.menu.hidden = true;
    this.button.setAttribute("aria-expanded", "false");
    this.typed = "";
    if (refocus) this.button.focus();
  }

  // Under the button, turned to its left edge when the window's right edge
  // would cut it.
  place() {
    const { menu } = this;
    menu.classList.remove("menu-end");
    const box = menu.getBoundingClientRect();
    if (box.right > document.documentElement.clientWidth - 4) menu.classList.add("menu-end");
  }

  onKey(e) {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    const on = this.enabledItems();
    const at = on.indexOf(document.activeElement);
    const go = (i) => on.length && on[(i + on.length) % on.length].focus();
    switch (e.key) {
      case "ArrowDown":
        go(at + 1);
        break;
      case "ArrowUp":
        go(at < 0 ? -1 : at - 1);
        break;
      case "Home":
      case "PageUp":
        go(0);
        break;
      case "End":
      case "PageDown":
        go(-1);
        break;
      case "Escape":
        e.stopPropagation();
        this.close(true);
        break;
      case "Tab":
        // The focus goes on from the button, as if the menu had not been opened.
        this.close(true);
        return;
      case "Enter":
      case " ":
        if (at >= 0) on[at].click();
        break;
      default:
        if (e.key.length === 1 && e.key !== " ") this.typeAhead(e.key, on, at);
        else return;
    }
    e.preventDefault();
  }

  // The first letters of an item's name, typed within a second, go to it;
  // the same letter again goes on to the next item that starts with it.
  typeAhead(key, on, at) {
    const now = Date.now();
    this.typed = now - this.typedAt < 1000 ? this.typed + key.toLowerCase() : key.toLowerCase();
    this.typedAt = now;
    const name = (item) => item.textContent.trim().toLowerCase();
    const same = [...this.typed].every((c) => c === this.typed[0]);
    const order = on.slice(at + 1).concat(on.slice(0, at + 1));
    const found =
      (this.typed.length > 1 && at >= 0 && name(on[at]).startsWith(this.typed) ? on[at] : null) ??
      order.find((item) => name(item).startsWith(this.typed)) ??
      (same ? order.find((item) => name(item).startsWith(this.typed[0])) : null);
    found?.focus();
  }
}

function isOff(item) {
  return item.getAttribute("aria-disabled") === "true";
}
