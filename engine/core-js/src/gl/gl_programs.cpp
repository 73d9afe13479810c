// Shader and program objects, attribute state and uniform values. Compiling
// is parsing (the program is kept, shared and never changed); linking binds
// the two compiled stages to slots once, so draws run the linked forms
// without resolving a name.
#include <utility>

#include "js/gl.h"
#include "js/webgl_constants.h"

namespace js {

namespace {

// Keeps a context's shaders, programs and attribute state: each call finds the context by id
// through gl_with_context, works on one entry inside the callback and passes any result out
// through a captured local. A shader turns from source into a shared parse; attaching records only
// its id in the program, and linking binds whatever those ids have compiled by then. So a shader
// must exist before it is attached and be compiled before the link, but may be compiled after
// attaching. An unknown shader or program id changes nothing and leaves the caller's default
// result.
template <class Op>
void with_shader(uint32_t id, uint32_t shader, Op&& op) {
  gl_with_context(id, [&](GlContext& ctx) {
    auto it = ctx.shaders.find(shader);
    if (it != ctx.shaders.end()) op(it->second);
  });
}

template <class Op>
void with_program(uint32_t id, uint32_t program, Op&& op) {
  gl_with_context(id, [&](GlContext& ctx) {
    auto it = ctx.programs.find(program);
    if (it != ctx.programs.end()) op(ctx, it->second);
  });
}

// The program of an attached shader id, when that shader has compiled.
std::shared_ptr<const GlslProgram> compiled_of(const GlContext& ctx, const std::optional<uint32_t>& shader) {
  // Null covers three cases that gl_link_program treats alike: no shader attached, an id missing
  // from the table, and a shader never compiled or whose last compile failed.
  if (!shader) return nullptr;
  auto it = ctx.shaders.find(*shader);
  return it == ctx.shaders.end() ? nullptr : it->second.compiled;
}

// Packs the slot form together with the parse it was bound from. The program holds its own
// references, so compiling the shader again, which swaps only the shader's pointer, leaves a
// linked program on its old code until the next link.
base::Result<GlLinkedStage> link_stage(std::shared_ptr<const GlslProgram> program, GlslStage stage) {
  auto linked = glsl_link(*program, stage);
  if (!linked) return base::fail(linked.error());
  GlLinkedStage out;
  out.program = std::move(program);
  // release() gives up a raw pointer, so the deleter has to be named here; a shared_ptr built
  // without it would use plain delete.
  out.linked = std::shared_ptr<const GlslLinked>(linked->release(), GlslLinkedDeleter{});
  return out;
}

GlVertexAttrib& attrib_entry(GlContext& ctx, uint32_t index) { return ctx.vertex_attribs[index]; }

// Writes to the program in use at this moment, so gl_use_program comes first; with no such program
// the value is dropped. The name is not checked against the program's uniforms, and values outlive
// a relink because gl_link_program leaves uniform_values alone.
void store_uniform(uint32_t id, std::string_view location, GlslValue value) {
  gl_with_context(id, [&](GlContext& ctx) {
    auto it = ctx.programs.find(ctx.current_program);
    if (it == ctx.programs.end()) return;
    it->second.uniform_values.insert_or_assign(std::string(location), std::move(value));
  });
}

}  // namespace

std::optional<uint32_t> gl_create_shader(uint32_t id, uint32_t type) {
  std::optional<uint32_t> out;
  gl_with_context(id, [&](GlContext& ctx) {
    const uint32_t shader = ctx.next_shader_id++;
    // Any type is accepted here; one that is neither vertex nor fragment is passed over later by
    // gl_attach_shader.
    ctx.shaders[shader].shader_type = type;
    out = shader;
  });
  return out;
}

void gl_shader_source(uint32_t id, uint32_t shader, std::string source) {
  // The parse of the earlier source stays in place until the next compile.
  with_shader(id, shader, [&](GlShader& s) { s.source = std::move(source); });
}

void gl_compile_shader(uint32_t id, uint32_t shader) {
  with_shader(id, shader, [](GlShader& s) {
    auto program = glsl_parse(s.source);
    if (program) {
      s.compiled = std::make_shared<const GlslProgram>(std::move(*program));
      s.info_log.clear();
    } else {
      // A failed compile also drops the earlier parse, so the null pointer alone is what
      // gl_shader_compiled and the next link read as failure.
      s.compiled.reset();
      s.info_log = program.error();
    }
  });
}

bool gl_shader_compiled(uint32_t id, uint32_t shader) {
  bool out = false;
  with_shader(id, shader, [&](GlShader& s) { out = s.compiled != nullptr; });
  return out;
}

std::string gl_shader_info_log(uint32_t id, uint32_t shader) {
  std::string out;
  with_shader(id, shader, [&](GlShader& s) { out = s.info_log; });
  return out;
}

std::optional<uint32_t> gl_create_program(uint32_t id) {
  std::optional<uint32_t> out;
  gl_with_context(id, [&](GlContext& ctx) {
    const uint32_t program = ctx.next_program_id++;
    ctx.programs.try_emplace(program);
    out = program;
  });
  return out;
}

void gl_attach_shader(uint32_t id, uint32_t program, uint32_t shader) {
  gl_with_context(id, [&](GlContext& ctx) {
    auto s = ctx.shaders.find(shader);
    auto p = ctx.programs.find(program);
    if (s == ctx.shaders.end() || p == ctx.programs.end()) return;
    // Each stage has one place, so attaching a second vertex shader replaces the first.
    if (s->second.shader_type == kGlVertexShader) p->second.vertex_shader = shader;
    else if (s->second.shader_type == kGlFragmentShader) p->second.fragment_shader = shader;
  });
}

// Until both stages are bound only linked and info_log change. After a failed relink the earlier
// stages and attribute names are therefore still stored, and linked is what tells that the program
// did not link.
void gl_link_program(uint32_t id, uint32_t program) {
  with_program(id, program, [](GlContext& ctx, GlProgram& p) {
    auto vertex = compiled_of(ctx, p.vertex_shader);
    auto fragment = compiled_of(ctx, p.fragment_shader);
    if (!vertex || !fragment) {
      p.linked = false;
      p.info_log = kGlLinkFailedText;
      return;
    }
    // Binding names to slots refuses what no stage may run (recursion,
    // discard in a vertex shader); its text becomes the link log.
    auto v = link_stage(vertex, GlslStage::Vertex);
    // After a vertex error the fragment stage is not bound at all; the empty error only gives both
    // arms one type, and the log below takes the vertex text.
    auto f = v ? link_stage(fragment, GlslStage::Fragment) : base::Result<GlLinkedStage>(base::fail(""));
    if (!v || !f) {
      p.linked = false;
      p.info_log = !v ? v.error() : f.error();
      return;
    }
    p.attribute_names.clear();
    // A location is the attribute's position in this list: with a and b declared in that order,
    // gl_attrib_location gives 0 and 1. The parse is still held here because link_stage received a
    // copy of the pointer.
    for (const GlslGlobal& a : vertex->attributes) p.attribute_names.push_back(a.name);
    p.vertex = std::move(*v);
    p.fragment = std::move(*f);
    p.linked = true;
    p.info_log.clear();
  });
}

bool gl_program_linked(uint32_t id, uint32_t program) {
  bool out = false;
  with_program(id, program, [&](GlContext&, GlProgram& p) { out = p.linked; });
  return out;
}

std::string gl_program_info_log(uint32_t id, uint32_t program) {
  std::string out;
  with_program(id, program, [&](GlContext&, GlProgram& p) { out = p.info_log; });
  return out;
}

int32_t gl_attrib_location(uint32_t id, uint32_t program, std::string_view name) {
  int32_t out = -1;
  with_program(id, program, [&](GlContext&, GlProgram& p) {
    for (size_t i = 0; i < p.attribute_names.size(); ++i)
      if (p.attribute_names[i] == name) {
        out = static_cast<int32_t>(i);
        return;
      }
  });
  return out;
}

void gl_enable_vertex_attrib(uint32_t id, uint32_t index) {
  gl_with_context(id, [&](GlContext& ctx) { attrib_entry(ctx, index).enabled = true; });
}

void gl_disable_vertex_attrib(uint32_t id, uint32_t index) {
  gl_with_context(id, [&](GlContext& ctx) { attrib_entry(ctx, index).enabled = false; });
}

void gl_vertex_attrib_pointer(uint32_t id, uint32_t index, int32_t size, uint32_t type, bool normalized,
                              int32_t stride, int32_t offset) {
  gl_with_context(id, [&](GlContext& ctx) {
    GlVertexAttrib& a = attrib_entry(ctx, index);
    // The buffer bound now is recorded with the layout, so binding another one later does not
    // redirect this attribute. Whether the attribute is enabled is left as it was.
    a.buffer = ctx.array_buffer;
    a.size = size;
    a.type = type;
    a.normalized = normalized;
    a.stride = stride;
    a.offset = offset;
  });
}

// The count alone picks the kind: 2 to 4 values make a vector, 9 a mat3, 16 a mat4. No values give
// 0.0, and any other count, such as 1 or 5, keeps just the first as a float.
void gl_set_uniform(uint32_t id, std::string_view location, std::vector<float> values) {
  const size_t n = values.size();
  GlslValue v;
  if (n == 0) v = GlslValue::of_float(0.0f);
  else if (n >= 2 && n <= 4) {
    std::array<float, 4> lanes{};
    for (size_t k = 0; k < n; ++k) lanes[k] = values[k];
    v = GlslValue::vec(lanes, static_cast<uint8_t>(n));
  } else if (n == 9 || n == 16) v = GlslValue::mat(n == 9 ? 3 : 4, values);
  else v = GlslValue::of_float(values[0]);
  store_uniform(id, location, std::move(v));
}

void gl_set_uniform_int(uint32_t id, std::string_view location, int32_t value) {
  store_uniform(id, location, GlslValue::of_int(value));
}

// Reads from the named program, not the one in use, and is empty for a uniform that was never set.
std::optional<GlslValue> gl_uniform_value(uint32_t id, uint32_t program, std::string_view location) {
  std::optional<GlslValue> out;
  with_program(id, program, [&](GlContext&, GlProgram& p) {
    auto it = p.uniform_values.find(std::string(location));
    if (it != p.uniform_values.end()) out = it->second;
  });
  return out;
}

}  // namespace js
