// Stands in for the front end in builds made without it (sanitizer builds,
// or before the front end exists), so the window still shows a page.
const root = document.getElementById("root");
const line = document.createElement("p");
line.textContent = "Pellarion: this build carries no front end.";
root.append(line);
