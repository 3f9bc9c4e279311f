// WebKit keeps a page whole when the window loads another document in its
// place, so that going back can show it again at once. Such a page would go
// on holding every answer it had read (a data room's paragraphs, a roster of
// thousands of matters) for as long as it is kept. So while it is kept it
// holds none: its tree is taken down and its cached answers dropped, and if it
// is ever shown again it is built afresh and reads them again.
//
// `mount` builds the page and gives what takes it down; `forget` drops the
// cached answers.
export function releaseWhileKept(win: Window, mount: () => () => void, forget: () => void): void {
  let unmount: (() => void) | undefined = mount();
  win.addEventListener("pagehide", (event) => {
    if (!(event as PageTransitionEvent).persisted || !unmount) return;
    unmount();
    unmount = undefined;
    forget();
  });
  win.addEventListener("pageshow", (event) => {
    if ((event as PageTransitionEvent).persisted && !unmount) unmount = mount();
  });
}
