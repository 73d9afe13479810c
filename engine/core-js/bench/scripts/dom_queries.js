// 1,000 querySelectorAll calls over a page of 10,000 elements (the page of
// query_page_markup: 5,000 divs of ten classes, each holding a span).
let found = 0;
for (let i = 0; i < 1000; i++) found += document.querySelectorAll('.c' + (i % 10) + ' > span').length;
if (found !== 500000) throw new Error('wrong count ' + found);
