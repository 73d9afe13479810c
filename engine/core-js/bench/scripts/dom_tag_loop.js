// A loop over getElementsByTagName's live collection of 5,000 spans on the
// same page, reading c.length and c[i] each round.
const c = document.getElementsByTagName('span');
let seen = 0;
for (let i = 0; i < c.length; i++) seen += c[i].nodeType;
if (seen !== 5000) throw new Error('wrong count ' + seen);
