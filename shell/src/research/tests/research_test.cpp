/*
 * Runs the research functions against an in-memory store and reads the results back as structs,
 * JSON or exported Markdown. Each test, and each case in the looped tests that need it, builds its
 * own ResearchStore, so rows never carry over. Time stands still until a test advances the store's
 * clock, which makes timestamps and newest-first orders exact. The export goldens compare whole
 * documents, so a change of a single byte in the format shows up here.
 */
#include <gtest/gtest.h>

#include <memory>

#include "research/research.h"
#include "storage/storage.h"

namespace {

// The JSON tests spell this value out as 1700000000000 and 1700000000010, so changing it means
// changing those strings too.
constexpr int64_t kResearchT0 = 1'700'000'000'000;
using OptText = std::optional<std::string>;

// An unkeyed temporary store whose clock the test sets.
struct ResearchStore {
  // Shared with the clock callback, which holds its own reference, so the callback stays valid
  // whichever of the two is destroyed first.
  std::shared_ptr<int64_t> now = std::make_shared<int64_t>(kResearchT0);
  std::unique_ptr<storage::Storage> db;
  ResearchStore() {
    auto s = storage::Storage::open_unkeyed(":memory:", [n = now] { return *n; });
    // A fatal ASSERT returns from the enclosing function, which a constructor does not allow,
    // hence EXPECT.
    EXPECT_TRUE(s) << s.error();
    db = std::move(*s);
  }
  research::ResearchProjectData data(const char* project, OptText query = std::nullopt) {
    return research::research_project_data(*db, project, query).value();
  }
  // The domain is always "d.test" here; tests that care about it call research_capture directly. A
  // failing ASSERT ends only this helper, not the test that called it.
  void capture(const char* project, const char* url, const char* title = "T", OptText favicon = std::nullopt) {
    ASSERT_TRUE(research::research_capture(*db, project, url, title, "d.test", favicon));
  }
  void clip(const char* id, const char* project, const char* url, const char* title, const char* text,
            const char* note) {
    ASSERT_TRUE(research::research_add_clipping(*db, id, project, url, title, text, note));
  }
  std::string markdown(const char* project) { return research::research_export_markdown(*db, project).value(); }
};

TEST(Research, CapturingTwiceCountsVisitsAndKeepsFirstTimesTitleFaviconAndDomainByRule) {
  struct Case {
    // What the second capture passes, followed by what the row must then hold. An empty title
    // keeps "First", and a missing favicon keeps "a.ico", but an empty favicon string counts as a
    // value and replaces it.
    const char* title;
    OptText favicon;
    const char* want_title;
    OptText want_favicon;
  } cases[] = {
      {"", std::nullopt, "First", "a.ico"},
      {"Second", OptText(""), "Second", ""},
      {"Second", OptText("b.ico"), "Second", "b.ico"},
  };
  for (const Case& c : cases) {
    ResearchStore s;
    ASSERT_TRUE(research::research_capture(*s.db, "p", "https://a.test/", "First", "a.test", OptText("a.ico")));
    *s.now += 250;
    // The second capture names another domain, yet the row is expected to keep "a.test" from the
    // first.
    ASSERT_TRUE(research::research_capture(*s.db, "p", "https://a.test/", c.title, "other.test", c.favicon));
    auto pages = s.data("p").pages;
    ASSERT_EQ(pages.size(), 1u);
    // The id is assigned by the store, so it is copied from the result and compares equal to
    // itself. The numbers after the favicon are first visit, last visit (250 later), two visits
    // and no dwell time.
    EXPECT_EQ(pages[0], (research::ResearchPage{pages[0].id, "https://a.test/", c.want_title, "a.test",
                                                c.want_favicon, kResearchT0, kResearchT0 + 250, 2, 0}))
        << c.title;
  }
}

TEST(Research, OneUrlUnderTwoProjectsGivesTwoIndependentPages) {
  ResearchStore s;
  s.capture("p1", "https://a.test/");
  s.capture("p1", "https://a.test/");
  s.capture("p2", "https://a.test/", "Other");
  // Only the second project's page is bumped, so a dwell of 0 under "p1" shows that the project is
  // part of the key and not the URL alone.
  ASSERT_TRUE(research::research_bump_dwell(*s.db, "p2", "https://a.test/", 10));
  auto p1 = s.data("p1").pages, p2 = s.data("p2").pages;
  ASSERT_EQ(p1.size(), 1u);
  ASSERT_EQ(p2.size(), 1u);
  EXPECT_NE(p1[0].id, p2[0].id);
  EXPECT_EQ(p1[0].visit_count, 2);
  EXPECT_EQ(p1[0].dwell_ms, 0);
  EXPECT_EQ(p2[0].visit_count, 1);
  EXPECT_EQ(p2[0].title, "Other");
  EXPECT_EQ(p2[0].dwell_ms, 10);
}

TEST(Research, DwellGrowsOnlyByPositiveAmountsOnCapturedPages) {
  ResearchStore s;
  s.capture("p", "https://a.test/");
  // Zero and -5 are accepted as successful calls but add nothing; the two bumps of 1500 add up to
  // 3000.
  for (int64_t amount : {int64_t{0}, int64_t{-5}, int64_t{1500}, int64_t{1500}})
    ASSERT_TRUE(research::research_bump_dwell(*s.db, "p", "https://a.test/", amount));
  // Bumping a URL that was never captured also succeeds, and must not create a page: the count
  // below stays at one.
  ASSERT_TRUE(research::research_bump_dwell(*s.db, "p", "https://never.test/", 1500));
  auto pages = s.data("p").pages;
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].dwell_ms, 3000);
}

TEST(Research, ProjectDataFilterMatchesPagesByUrlOrTitleAndClippingsByTextNoteOrTitle) {
  ResearchStore s;
  // The clock moves on between rows of the same kind, so the newest-first order has no ties and
  // the expected lists can be compared in order.
  s.capture("p", "https://abc.test/", "Plain");
  *s.now += 1;
  s.capture("p", "https://x.test/", "Sale 50% off");
  *s.now += 1;
  s.capture("p", "https://y.test/", "a_c literally");
  // This URL would match the "a_c" query as well; it must stay out of the results because it
  // belongs to another project.
  s.capture("q", "https://abc.test/", "Other project");
  s.clip("c1", "p", "https://only-in-url-abc.test/", "", "plain text", "");
  *s.now += 1;
  s.clip("c2", "p", "https://u.test/", "", "ABC upper", "");
  *s.now += 1;
  s.clip("c3", "p", "https://u.test/", "", "t", "100% sure");
  *s.now += 1;
  s.clip("c4", "p", "https://u.test/", "Title abc", "t", "");
  // A missing query and an empty one both mean no filter. "%" is taken literally and finds just
  // the title with "50%" and the note with "100%", where a raw wildcard would match every row.
  // "a_c" finds "abc" in a page URL and "a_c" in a page title; among the clippings it finds "ABC"
  // in c2, since case is ignored, and "Title abc" in c4.
  struct Case {
    OptText query;
    std::vector<std::string> pages, clippings;
  } cases[] = {
      {std::nullopt,
       {"https://y.test/", "https://x.test/", "https://abc.test/"},
       {"c4", "c3", "c2", "c1"}},
      {OptText(""),
       {"https://y.test/", "https://x.test/", "https://abc.test/"},
       {"c4", "c3", "c2", "c1"}},
      {OptText("%"), {"https://x.test/"}, {"c3"}},
      // "_" stays the one-character wildcard.
      {OptText("a_c"), {"https://y.test/", "https://abc.test/"}, {"c4", "c2"}},
      // The page URL of a clipping is not searched.
      {OptText("only-in-url"), {}, {}},
  };
  for (const Case& c : cases) {
    auto data = s.data("p", c.query);
    std::vector<std::string> pages, clippings;
    // Pages are identified by URL because their ids come from the store, while the clipping ids
    // were chosen above.
    for (const auto& p : data.pages) pages.push_back(p.url);
    for (const auto& k : data.clippings) clippings.push_back(k.id);
    EXPECT_EQ(pages, c.pages) << c.query.value_or("(null)");
    EXPECT_EQ(clippings, c.clippings) << c.query.value_or("(null)");
  }
}

TEST(Research, ProjectsListNewestFirstWithTheirCountsAndRenameKeepsColour) {
  ResearchStore s;
  EXPECT_TRUE(research::research_list_projects(*s.db).value().empty());
  ASSERT_TRUE(research::research_create_project(*s.db, "old", "Old", "teal"));
  *s.now += 10;
  // Created 10 after "old", so it must come first in the list.
  ASSERT_TRUE(research::research_create_project(*s.db, "new", "New", "rose"));
  s.capture("old", "https://a.test/");
  s.capture("old", "https://b.test/");
  s.clip("c", "old", "https://a.test/", "", "x", "");
  ASSERT_TRUE(research::research_rename_project(*s.db, "old", "Renamed", "about things"));
  // The second rename passes an empty description, which clears "about things" instead of keeping
  // it.
  ASSERT_TRUE(research::research_rename_project(*s.db, "old", "Renamed", ""));
  // Renaming an unknown id succeeds without creating a project; the list still has two entries.
  ASSERT_TRUE(research::research_rename_project(*s.db, "nobody", "X", "Y"));
  auto list = research::research_list_projects(*s.db).value();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (research::ResearchProject{"new", "New", "rose", "", kResearchT0 + 10, 0, 0}));
  // The name changed, while the colour and creation time survived both renames. The last two
  // numbers are the counts of pages and clippings, 2 and 1.
  EXPECT_EQ(list[1], (research::ResearchProject{"old", "Renamed", "teal", "", kResearchT0, 2, 1}));
  EXPECT_EQ(research::to_json(list),
            R"([{"id":"new","name":"New","color":"rose","description":"","createdAt":1700000000010,"pageCount":0,)"
            R"("clipCount":0},{"id":"old","name":"Renamed","color":"teal","description":"","createdAt":1700000000000,)"
            R"("pageCount":2,"clipCount":1}])");
}

TEST(Research, DeletingAPageKeepsItsClippingsAndDeletingAProjectTakesEverything) {
  ResearchStore s;
  ASSERT_TRUE(research::research_create_project(*s.db, "p", "P", "indigo"));
  s.capture("p", "https://a.test/", "A");
  // No project "stray" was created: a capture works without a project row.
  s.capture("stray", "https://a.test/");
  s.clip("c", "p", "https://a.test/", "A", "quote", "");
  // at() throws on an empty list, so a failed capture cannot turn into an out-of-range read.
  const int64_t page_id = s.data("p").pages.at(0).id;
  ASSERT_TRUE(research::research_delete_page(*s.db, page_id));
  auto data = s.data("p");
  EXPECT_TRUE(data.pages.empty());
  ASSERT_EQ(data.clippings.size(), 1u);
  // The attribution still shows title and URL after the page is gone, because the clipping carries
  // both itself.
  EXPECT_NE(s.markdown("p").find("> \xE2\x80\x94 [A](https://a.test/)\n"), std::string::npos);
  EXPECT_EQ(s.data("stray").pages.size(), 1u);

  ASSERT_TRUE(research::research_delete_project(*s.db, "p"));
  // Deleting an id that has pages but no project row succeeds and still removes those pages, as
  // checked below.
  ASSERT_TRUE(research::research_delete_project(*s.db, "stray"));
  EXPECT_TRUE(research::research_list_projects(*s.db).value().empty());
  EXPECT_TRUE(s.data("p").clippings.empty());
  EXPECT_TRUE(s.data("stray").pages.empty());
  // Deleting an unknown clipping is a success, not an error.
  ASSERT_TRUE(research::research_delete_clipping(*s.db, "nobody"));
}

TEST(Research, ADuplicateProjectOrClippingIdFailsWithTheUniquenessErrorAndKeepsTheRow) {
  ResearchStore s;
  ASSERT_TRUE(research::research_create_project(*s.db, "p", "First", "indigo"));
  auto project = research::research_create_project(*s.db, "p", "Second", "rose");
  ASSERT_FALSE(project);
  // SQLite's own message comes through unchanged, naming the table and column.
  EXPECT_EQ(project.error(), "UNIQUE constraint failed: research_projects.id");
  s.clip("c", "p", "https://a.test/", "", "first", "");
  auto clipping = research::research_add_clipping(*s.db, "c", "p", "https://b.test/", "", "second", "");
  ASSERT_FALSE(clipping);
  EXPECT_EQ(clipping.error(), "UNIQUE constraint failed: research_clippings.id");
  // The failed insert must not act as an update: the first name and the first text are still
  // there.
  EXPECT_EQ(research::research_list_projects(*s.db).value().at(0).name, "First");
  EXPECT_EQ(s.data("p").clippings.at(0).text, "first");
}

TEST(Research, ProjectDataJsonWritesNullFaviconsAndBothKeys) {
  ResearchStore s;
  // An unknown project yields two empty arrays here, whereas the Markdown export of one is an
  // error.
  EXPECT_EQ(s.data("none").to_json(), R"({"pages":[],"clippings":[]})");
  // The quote in the title and the line feed in the clipping check that both lists are escaped.
  s.capture("p", "https://a.test/", "A\"");
  s.clip("c", "p", "https://a.test/", "A", "line\nnext", "n");
  // Spliced into the expected text, since the store picks the page id.
  const int64_t id = s.data("p").pages.at(0).id;
  EXPECT_EQ(s.data("p").to_json(),
            R"({"pages":[{"id":)" + std::to_string(id) +
                R"(,"url":"https://a.test/","title":"A\"","domain":"d.test","favicon":null,)"
                R"("firstVisited":1700000000000,"lastVisited":1700000000000,"visitCount":1,"dwellMs":0}],)"
                R"("clippings":[{"id":"c","pageUrl":"https://a.test/","pageTitle":"A","text":"line\nnext",)"
                R"("note":"n","createdAt":1700000000000}]})");
}

// Export goldens, byte for byte.
TEST(ResearchExport, DocumentsMatchTheirGoldens) {
  struct Case {
    const char* what;
    // Captureless lambdas convert to this plain function pointer. They return void, which lets
    // them use ASSERT.
    void (*fill)(ResearchStore&);
    std::string want;
  } cases[] = {
      {"the two-page example",
       [](ResearchStore& s) {
         ASSERT_TRUE(research::research_create_project(*s.db, "x", "Reading", "indigo"));
         // Captured first but listed last: p1 is visited one tick later, and sources run from the
         // latest visit back.
         s.capture("x", "p2", "Second");
         *s.now += 1;
         s.capture("x", "p1", "");
         s.capture("x", "p1", "");
         s.capture("x", "p1", "");
         // With an empty title the URL serves as link text, giving "[p1](p1)" for both the
         // clipping and its page.
         s.clip("c", "x", "p1", "", "alpha\nbeta", "check this");
       },
       "# Reading\n"
       "\n"
       "_Ombrix Browser research project \xE2\x80\x94 2 pages, 1 clippings, exported locally._\n"
       "\n"
       "## Clippings\n"
       "\n"
       "> alpha\n"
       "> beta\n"
       ">\n"
       "> \xE2\x80\x94 [p1](p1)\n"
       "\n"
       "check this\n"
       "\n"
       "## Sources\n"
       "\n"
       "- [p1](p1) \xE2\x80\x94 3 visit(s)\n"
       "- [Second](p2) \xE2\x80\x94 1 visit(s)\n"},
      {"an empty project",
       [](ResearchStore& s) { ASSERT_TRUE(research::research_create_project(*s.db, "x", "Empty", "indigo")); },
       "# Empty\n\n_Ombrix Browser research project \xE2\x80\x94 0 pages, 0 clippings, exported locally._\n\n"
       "## Sources\n\n"},
      {"a clipping ending in a line feed, an empty note, a carriage return, newest clipping first",
       [](ResearchStore& s) {
         ASSERT_TRUE(research::research_create_project(*s.db, "x", "N", "indigo"));
         // The trailing line feed opens another quote line, so the golden has "> " with its space
         // before the bare ">".
         s.clip("old", "x", "u1", "T1", "ends\n", "");
         *s.now += 1;
         // Only the line feed starts a new quote line; the carriage return passes through
         // untouched. The note follows outside the quote, its Markdown and line break kept as they
         // are.
         s.clip("new", "x", "u2", "", "cr\r\nkept", "note *raw*\nsecond");
       },
       "# N\n\n_Ombrix Browser research project \xE2\x80\x94 0 pages, 2 clippings, exported locally._\n\n"
       "## Clippings\n\n"
       "> cr\r\n> kept\n>\n> \xE2\x80\x94 [u2](u2)\n\nnote *raw*\nsecond\n\n"
       "> ends\n> \n>\n> \xE2\x80\x94 [T1](u1)\n\n"
       "## Sources\n\n"},
      {"a name with a bracket and a line feed, unescaped titles",
       [](ResearchStore& s) {
         // The line feed splits the heading, leaving "c" on a line of its own, and the brackets in
         // the title below reach the link text unescaped.
         ASSERT_TRUE(research::research_create_project(*s.db, "x", "a]b\nc", "indigo"));
         s.capture("x", "https://a.test/(1)", "[x](y)");
       },
       "# a]b\nc\n\n_Ombrix Browser research project \xE2\x80\x94 1 pages, 0 clippings, exported locally._\n\n"
       "## Sources\n\n- [[x](y)](https://a.test/(1)) \xE2\x80\x94 1 visit(s)\n"},
  };
  for (const Case& c : cases) {
    ResearchStore s;
    c.fill(s);
    EXPECT_EQ(s.markdown("x"), c.want) << c.what;
  }
}

TEST(ResearchExport, AnUnknownProjectFailsWithNoRows) {
  ResearchStore s;
  // The page exists but no project row does, and the export fails without that row even though
  // there is a source to list.
  s.capture("ghost", "https://a.test/");
  auto doc = research::research_export_markdown(*s.db, "ghost");
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error(), "Query returned no rows");
}

}  // namespace
