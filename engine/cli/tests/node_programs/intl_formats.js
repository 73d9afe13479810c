// Intl formatting that programs print: lists, plurals, relative time, dates and numbers.
console.log(new Intl.ListFormat("en", { style: "long", type: "conjunction" }).format(["red", "green", "blue"]));
console.log(new Intl.ListFormat("en", { type: "disjunction" }).format(["a", "b"]));
const pr = new Intl.PluralRules("en-US");
console.log([0, 1, 2, 5].map((n) => pr.select(n)), new Intl.PluralRules("en-US", { type: "ordinal" }).select(22));
const rtf = new Intl.RelativeTimeFormat("en", { numeric: "auto" });
console.log(rtf.format(-1, "day"), rtf.format(2, "week"), rtf.format(0, "year"), new Intl.RelativeTimeFormat("en").format(-3, "month"));
const n = 1234567.891;
console.log(new Intl.NumberFormat("en-US", { notation: "compact" }).format(n), new Intl.NumberFormat("en-US", { notation: "scientific" }).format(n), new Intl.NumberFormat("en-IN").format(n));
console.log(new Intl.NumberFormat("en-US", { style: "unit", unit: "kilometer-per-hour" }).format(88), new Intl.NumberFormat("en-US", { minimumFractionDigits: 2 }).format(5));
const d = new Date(Date.UTC(2023, 11, 25, 15, 5, 9));
const opts = { timeZone: "UTC" };
console.log(d.toLocaleString("en-US", opts), d.toLocaleDateString("en-GB", opts), d.toLocaleDateString("de-DE", opts), d.toLocaleTimeString("en-GB", opts));
console.log(new Intl.DateTimeFormat("en-US", { ...opts, month: "short", day: "2-digit", hour: "numeric", minute: "2-digit" }).format(d));
console.log(new Intl.DateTimeFormat("en-US", { ...opts, dateStyle: "full" }).format(d), new Intl.DateTimeFormat("en-US", { ...opts, timeStyle: "medium" }).format(d));
console.log(new Intl.DateTimeFormat("en-US", opts).formatToParts(d).map((p) => p.type).join(","));
console.log(Intl.DateTimeFormat().resolvedOptions().timeZone === undefined ? "no tz" : "tz", new Intl.NumberFormat("en-US", { style: "currency", currency: "EUR" }).format(-42.5));
