// The "name" and "length" of built-in functions: own, read-only,
// non-enumerable, configurable data properties, with aliases sharing one
// function object.
#include <gtest/gtest.h>

#include "script_outcome.h"

namespace {

// Rows print a function's name, a slash and its length, so "max/2" checks both at once. The length
// is a declared number and not a limit on arguments: Math.max takes any number of them and still
// reports 2, and Math.random reports 0.
TEST(NativeNames, NamesAndLengthsOfBuiltins) {
  // String methods are read off the primitive '' to go through the same lookup scripts use. An
  // alias shows its target's name because both keys hold one function object, so ''.trimLeft.name
  // is "trimStart". In the last row the deleted own length uncovers the 0 inherited from
  // Function.prototype, while the own name stays.
  js_test::expect_outcomes({
      {R"js([Math.abs, Math.max, Math.random, Math.atan2, Math.imul].map(f => f.name + '/' + f.length).join())js",
       "abs/1,max/2,random/0,atan2/2,imul/2"},
      {R"js(['padStart', 'slice', 'split', 'at', 'trim', 'concat'].map(n => ''[n].name + '/' + ''[n].length).join())js",
       "padStart/1,slice/2,split/2,at/1,trim/0,concat/1"},
      {R"js([''.trimLeft.name, ''.trimRight.name, ''.trimLeft === ''.trimStart, ''[Symbol.iterator].name].join())js",
       "trimStart,trimEnd,true,[Symbol.iterator]"},
      {R"js([/a/.exec.name, /a/.test.length, /a/.exec === RegExp.prototype.exec, ''.match.name, ''.matchAll.length].join())js",
       "exec,1,true,match,1"},
      {R"js(['getUTCDay', 'setFullYear', 'setHours', 'setUTCMinutes', 'toJSON'].map(n => Date.prototype[n].name + '/' + Date.prototype[n].length).join())js",
       "getUTCDay/0,setFullYear/3,setHours/4,setUTCMinutes/3,toJSON/1"},
      {R"js([Date.prototype.toGMTString === Date.prototype.toUTCString, Date.prototype.toGMTString.name, Date.prototype[Symbol.toPrimitive].name, Date.UTC.length, Date.parse.name].join())js",
       "true,toUTCString,[Symbol.toPrimitive],7,parse"},
      {R"js([encodeURI, decodeURIComponent, parseInt, isNaN].map(f => f.name + '/' + f.length).join())js",
       "encodeURI/1,decodeURIComponent/1,parseInt/2,isNaN/1"},
      // Methods the interpreter runs itself.
      {R"js([''.replace, ''.replaceAll, [].map, [].join, JSON.stringify].map(f => f.name + '/' + f.length).join())js",
       "replace/2,replaceAll/2,map/1,join/1,stringify/3"},
      {R"js(const r = ''.replace; delete r.length; [r.hasOwnProperty('length'), r.hasOwnProperty('name'), r.length].join())js",
       "false,true,0"},
  });
}

// JSON.stringify keeps the descriptor's field order, so the first row pins that order as well as
// the four attributes.
TEST(NativeNames, AttributesAndDeletion) {
  // Assigning f.name is ignored without an error because these scripts are not strict. f and
  // Math.tan are one object, so the deletes show through both names and Math.tan.name falls back
  // to the empty inherited name.
  js_test::expect_outcomes({
      {R"js(JSON.stringify(Object.getOwnPropertyDescriptor(Math.sin, 'name')))js",
       R"({"value":"sin","writable":false,"enumerable":false,"configurable":true})"},
      {R"js(Math.cos.hasOwnProperty('length') && !Math.cos.propertyIsEnumerable('length') && !Math.cos.hasOwnProperty('other'))js",
       "true"},
      // Writing does not change it; deleting removes the own property and
      // leaves Function.prototype's.
      {R"js(const f = Math.tan; f.name = 'x'; const before = f.name; delete f.name; delete f.length;
            [before, f.hasOwnProperty('name'), f.hasOwnProperty('length'), JSON.stringify(f.name), f.length, Math.tan.name === ''].join())js",
       R"(tan,false,false,"",0,true)"},
      // Each Date cell keeps its own name though the getters share code.
      {R"js(Date.prototype.getFullYear.name + ' ' + Date.prototype.getUTCFullYear.name)js", "getFullYear getUTCFullYear"},
  });
}

}  // namespace
