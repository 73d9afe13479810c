/*
 * Produces the HTML text of a page by repeating one fixed block of component markup between a
 * short head and the closing tags. The result depends on the block count alone, so runs with the
 * same count work on identical input. The text still has to be parsed by the caller before it can
 * be styled.
 */
#pragma once
// A page made of Bootstrap 5.3's components (navbar, cards, list groups,
// alerts, button groups, forms, a table, pagination, an accordion), the
// block repeated to the element count a framework page reaches.
#include <string>

// A block holds 96 elements, and the frame adds html, head, meta, title and body. With blocks =
// 150 that makes 150 * 96 + 5 = 14,405 elements. A count of zero or less skips the loop and gives
// a page with an empty body.
inline std::string bootstrap_components_page(int blocks) {
  // The adjacent literals join into one string. The block closes every element it opens, void ones
  // such as img and input aside, so copies become siblings under body; a lost end tag would nest
  // each copy inside the one before and deepen the tree with the count. The ids "e" and "c" recur
  // in each copy, so an id selector for them can match once per block. Changing any tag or class
  // here changes what the benchmark measures.
  static constexpr const char* kBlock =
      "<nav class=\"navbar navbar-expand-lg bg-body-tertiary\"><div class=\"container-fluid\"><a class=\"navbar-brand\" href=\"#\">Brand</a>\n"
      "<button class=\"navbar-toggler\" type=\"button\"><span class=\"navbar-toggler-icon\"></span></button>\n"
      "<div class=\"collapse navbar-collapse\"><ul class=\"navbar-nav me-auto mb-2 mb-lg-0\">\n"
      "<li class=\"nav-item\"><a class=\"nav-link active\" href=\"#\">Home</a></li><li class=\"nav-item\"><a class=\"nav-link\" href=\"#\">Link</a></li>\n"
      "<li class=\"nav-item dropdown\"><a class=\"nav-link dropdown-toggle\" href=\"#\">Dropdown</a><ul class=\"dropdown-menu\"><li><a class=\"dropdown-item\" href=\"#\">Action</a></li><li><hr class=\"dropdown-divider\"></li></ul></li>\n"
      "</ul><form class=\"d-flex\" role=\"search\"><input class=\"form-control me-2\" type=\"search\" placeholder=\"Search\"><button class=\"btn btn-outline-success\" type=\"submit\">Search</button></form></div></div></nav>\n"
      "<div class=\"container\"><div class=\"row g-3\">\n"
      "<div class=\"col-md-4\"><div class=\"card\"><img src=\"x.png\" class=\"card-img-top\" alt=\"\"><div class=\"card-body\"><h5 class=\"card-title\">Card title</h5><p class=\"card-text\">Some quick <strong>example</strong> text to build on the card.</p><a href=\"#\" class=\"btn btn-primary\">Go somewhere</a></div></div></div>\n"
      "<div class=\"col-md-4\"><ul class=\"list-group\"><li class=\"list-group-item active\">An item</li><li class=\"list-group-item\">A second <span class=\"badge text-bg-primary rounded-pill\">14</span></li><li class=\"list-group-item disabled\">Third</li></ul></div>\n"
      "<div class=\"col-md-4\"><div class=\"alert alert-warning alert-dismissible fade show\" role=\"alert\"><strong>Holy guacamole!</strong> Check <a href=\"#\" class=\"alert-link\">this</a>.<button type=\"button\" class=\"btn-close\"></button></div>\n"
      "<div class=\"btn-group\" role=\"group\"><button type=\"button\" class=\"btn btn-secondary\">Left</button><button type=\"button\" class=\"btn btn-secondary\">Middle</button><button type=\"button\" class=\"btn btn-secondary\">Right</button></div></div>\n"
      "</div>\n"
      "<form class=\"row g-3 mt-2\"><div class=\"col-md-6\"><label for=\"e\" class=\"form-label\">Email</label><input type=\"email\" class=\"form-control\" id=\"e\"></div>\n"
      "<div class=\"col-md-6\"><label class=\"form-label\">State</label><select class=\"form-select\"><option selected>Choose...</option><option>One</option></select></div>\n"
      "<div class=\"col-12\"><div class=\"form-check\"><input class=\"form-check-input\" type=\"checkbox\" id=\"c\"><label class=\"form-check-label\" for=\"c\">Check me out</label></div></div>\n"
      "<div class=\"col-12\"><button type=\"submit\" class=\"btn btn-primary\">Sign in</button></div></form>\n"
      "<table class=\"table table-striped table-hover mt-3\"><thead><tr><th scope=\"col\">#</th><th scope=\"col\">First</th><th scope=\"col\">Last</th></tr></thead>\n"
      "<tbody><tr><th scope=\"row\">1</th><td>Mark</td><td>Otto</td></tr><tr><th scope=\"row\">2</th><td>Jacob</td><td>Thornton</td></tr></tbody></table>\n"
      "<nav><ul class=\"pagination\"><li class=\"page-item\"><a class=\"page-link\" href=\"#\">Previous</a></li><li class=\"page-item active\"><a class=\"page-link\" href=\"#\">1</a></li><li class=\"page-item\"><a class=\"page-link\" href=\"#\">2</a></li></ul></nav>\n"
      "<div class=\"accordion\"><div class=\"accordion-item\"><h2 class=\"accordion-header\"><button class=\"accordion-button\" type=\"button\">Accordion Item</button></h2><div class=\"accordion-collapse collapse show\"><div class=\"accordion-body\"><p>Body <code>.accordion-body</code> text.</p></div></div></div></div>\n"
      "<div class=\"d-flex justify-content-between align-items-center p-3 my-3 text-white bg-purple rounded shadow-sm\"><div class=\"lh-1\"><h1 class=\"h6 mb-0 text-white lh-1\">Bootstrap</h1><small>Since 2011</small></div></div>\n"
      "</div>\n";
  // The doctype keeps an HTML parser out of quirks mode, in which class and id selectors would
  // match without regard to case. Body is left open here for the blocks.
  std::string page = "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>bs</title></head><body>\n";
  // Appending a char pointer copies up to the terminating NUL, so the block must not contain one.
  // The copies are identical, so the page has many elements with equal tags, classes and
  // surroundings, as repeated components on a real page do.
  for (int i = 0; i < blocks; ++i) page += kBlock;
  // Closes what the opening text left open, once, after the last block.
  page += "</body></html>\n";
  return page;
}
