// Text statistics: word frequencies, n-grams, capitalisation and wrapping.
const text = `It was the best of times, it was the worst of times, it was the age of wisdom,
it was the age of foolishness, it was the epoch of belief, it was the epoch of incredulity,
it was the season of Light, it was the season of Darkness.`;
const words = text.toLowerCase().match(/[a-z']+/g);
const freq = words.reduce((m, w) => m.set(w, (m.get(w) ?? 0) + 1), new Map());
const top = [...freq].sort((a, b) => b[1] - a[1] || a[0].localeCompare(b[0])).slice(0, 6);
console.log(words.length, freq.size, top);
const bigrams = {};
for (let i = 0; i + 1 < words.length; i++) { const k = `${words[i]} ${words[i + 1]}`; bigrams[k] = (bigrams[k] || 0) + 1; }
console.log(Object.entries(bigrams).filter(([, n]) => n >= 3).map(([k, n]) => `${k}=${n}`));
const title = (s) => s.replace(/\b\w/g, (c) => c.toUpperCase());
console.log(title("the age of wisdom"), "Season".padEnd(10, ".") + "|", "x".padStart(5, "ab"));
function wrap(s, width) { const out = []; let line = ""; for (const w of s.split(/\s+/)) { if ((line + " " + w).trim().length > width) { out.push(line.trim()); line = w; } else line += " " + w; } if (line.trim()) out.push(line.trim()); return out; }
console.log(wrap(text, 40));
console.log([..."mississippi"].reduce((o, c) => ({ ...o, [c]: (o[c] || 0) + 1 }), {}));
console.log("Hello World".split("").reverse().join(""), "racecar" === [..."racecar"].reverse().join(""), " trim me ".trim() + "|", "abc".at(-1), "a,b,,c".split(","));
console.log("ß".toUpperCase(), "İ".toLowerCase().length, "ǅ".toLowerCase(), "Straße".localeCompare("strasse", "de", { sensitivity: "base" }));
