// Three JSON documents shaped like the public JSON benchmark set, made from
// a fixed seed: "twitter" (status objects with nested users, URLs and
// non-ASCII text), "citm" (a catalogue: objects with many keys and id maps)
// and "canada" (a polygon: long arrays of coordinate pairs). makeDocuments()
// answers {name: text}.
function makeDocuments() {
  var seed = 12345;
  function rand() { seed = (seed * 1103515245 + 12345) % 2147483648; return seed / 2147483648; }
  function pick(list) { return list[Math.floor(rand() * list.length)]; }
  var words = ["lorem", "ipsum", "dolor", "sit", "amet", "ことば", "日本語", "emoji 😀", "café", "naïve", "\"quoted\"", "back\\slash"];
  function sentence(n) { var s = []; for (var i = 0; i < n; i++) s.push(pick(words)); return s.join(" "); }
  var statuses = [];
  for (var i = 0; i < 100; i++) {
    statuses.push({
      metadata: {result_type: "recent", iso_language_code: pick(["ja", "en", "fr"])},
      created_at: "Sun Aug 31 00:29:15 +0000 2014",
      id: 505874924095815700 + i, id_str: String(505874924095815700 + i),
      text: sentence(12), source: "<a href=\"https://example.org\" rel=\"nofollow\">client</a>",
      truncated: false, in_reply_to_status_id: null,
      user: {id: 1186275104 + i, name: sentence(2), screen_name: "user" + i, location: "", description: sentence(10),
             url: null, entities: {description: {urls: []}}, protected: false, followers_count: Math.floor(rand() * 10000),
             friends_count: Math.floor(rand() * 1000), created_at: "Mon Mar 04 09:05:52 +0000 2013", favourites_count: 0,
             utc_offset: null, time_zone: null, geo_enabled: false, verified: false, statuses_count: 5000 + i,
             lang: "ja", profile_background_color: "C0DEED", profile_image_url: "http://pbs.example/p" + i + ".jpeg",
             default_profile: true, following: false},
      geo: null, coordinates: null, place: null, retweet_count: Math.floor(rand() * 100), favorite_count: 0,
      entities: {hashtags: [{text: "tag", indices: [0, 4]}], symbols: [], urls: [], user_mentions: [{screen_name: "x", id: 1, indices: [5, 7]}]},
      favorited: false, retweeted: false, lang: "ja"
    });
  }
  var twitter = {statuses: statuses, search_metadata: {completed_in: 0.087, max_id: 505874924095815700, count: 100}};
  var events = {}, performances = [], areaNames = {};
  for (var a = 0; a < 300; a++) areaNames[String(205705993 + a)] = sentence(2);
  for (var e = 0; e < 180; e++) {
    var id = String(138586341 + e);
    events[id] = {description: null, id: 138586341 + e, logo: pick([null, "/images/UE0AAAAACEKo6QAAAAZDSVRN"]),
                  name: sentence(4), subTopicIds: [337184269, 337184283], subjectCode: null, subtitle: null,
                  topicIds: [324846099, 107888604]};
  }
  for (var p = 0; p < 240; p++) {
    var prices = [];
    for (var q = 0; q < 6; q++) prices.push({amount: 90250 + q * 1000, audienceSubCategoryId: 337100890, seatCategoryId: 338937295 + q});
    performances.push({eventId: 138586341 + (p % 180), id: 339887544 + p, logo: null, name: null, prices: prices,
                       seatCategories: [{areas: [{areaId: 205705999, blockIds: []}, {areaId: 205705998, blockIds: []}], seatCategoryId: 338937295}],
                       seatMapImage: null, start: 1372701600000 + p * 86400000, venueCode: "PLEYEL_PLEYEL"});
  }
  var citm = {areaNames: areaNames, audienceSubCategoryNames: {"337100890": "Abonné"}, blockNames: {}, events: events,
              performances: performances, seatCategoryNames: {"338937295": "1ère catégorie"}, subTopicNames: {},
              topicNames: {"107888604": "Activité"}, venueNames: {PLEYEL_PLEYEL: "Salle Pleyel"}};
  var rings = [];
  for (var r = 0; r < 40; r++) {
    var ring = [];
    for (var k = 0; k < 1200; k++) ring.push([-65.613616999999977 + rand() * 10, 43.420273000000009 + rand() * 10]);
    rings.push(ring);
  }
  var canada = {type: "FeatureCollection", features: [{type: "Feature", properties: {name: "Canada"},
                geometry: {type: "Polygon", coordinates: rings}}]};
  return {twitter: JSON.stringify(twitter), citm: JSON.stringify(citm), canada: JSON.stringify(canada)};
}
