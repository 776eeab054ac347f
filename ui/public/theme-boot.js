// Runs before the stylesheet paints the page: a stored light theme applies at once, without a
// dark flash while the bundle loads. Classic script from our own origin (the page policy allows
// no inline script). Mirrors the theme store's saved shape {"state":{"theme":…}}.
(function () {
  try {
    var saved = JSON.parse(localStorage.getItem("theme-storage") || "null");
    if (saved && saved.state && saved.state.theme === "light") document.documentElement.classList.add("light");
  } catch (e) {
    // No storage or a damaged value: the default dark theme stays.
  }
})();
