// Compute and render pipelines from embedded SPIR-V. Shader modules live only
// while their pipeline is made.
#include "device/device.h"
#include "device/device_handles.h"

namespace gpu {

namespace {

// A shader module that destroys itself at the end of the making scope.
struct ScopedShaderModule {
  VkDevice device = VK_NULL_HANDLE;
  VkShaderModule module = VK_NULL_HANDLE;
  // Runs on every way out of the making function. Vulkan lets a module be destroyed once the
  // pipelines using it have been created.
  ~ScopedShaderModule() {
    if (module) vkDestroyShaderModule(device, module, nullptr);
  }
};

// Turns SPIR-V words into a module. On failure out holds no handle, so its destructor does
// nothing.
bool make_shader_module(DeviceHandles& h, ShaderCode code, ScopedShaderModule& out) {
  out.device = h.device;
  VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
  // Vulkan wants the size in bytes while the code is held in 32-bit words: 5 words give 20.
  info.codeSize = code.words.size() * sizeof(uint32_t);
  info.pCode = code.words.data();
  if (!h.check(vkCreateShaderModule(h.device, &info, nullptr, &out.module))) {
    out.module = VK_NULL_HANDLE;
    return false;
  }
  return true;
}

// The pipeline sees a single descriptor set, set 0, and no push constants. This matches the
// encoder, which binds exactly one group at index 0.
bool make_pipeline_layout(DeviceHandles& h, const BindGroupLayout& group, VkDescriptorSetLayout set_layout,
                          VkPipelineLayout& out) {
  VkPipelineLayoutCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
  info.setLayoutCount = 1;
  info.pSetLayouts = &set_layout;
  if (!h.check(vkCreatePipelineLayout(h.device, &info, nullptr, &out))) {
    // Left null so that the destructor of the half-made pipeline does not destroy a handle that
    // was never created.
    out = VK_NULL_HANDLE;
    return false;
  }
  return true;
}

}  // namespace

// Also cleans up pipelines whose making stopped halfway: each handle is destroyed only if it was
// created. The encoder keeps a reference to the pipelines it records, so this does not run while
// the GPU still uses them.
ComputePipeline::~ComputePipeline() {
  if (!handles_) return;
  if (pipeline_) vkDestroyPipeline(handles_->device, pipeline_, nullptr);
  if (pipeline_layout_) vkDestroyPipelineLayout(handles_->device, pipeline_layout_, nullptr);
}

RenderPipeline::~RenderPipeline() {
  if (!handles_) return;
  if (pipeline_) vkDestroyPipeline(handles_->device, pipeline_, nullptr);
  if (pipeline_layout_) vkDestroyPipelineLayout(handles_->device, pipeline_layout_, nullptr);
}

// Makes a compute pipeline in three steps: module, layout, pipeline. Any failure returns null, and
// the local module and the partly filled pipeline object release what was made up to then.
std::shared_ptr<ComputePipeline> Device::create_compute_pipeline(const char* label,
                                                                 const std::shared_ptr<BindGroupLayout>& layout,
                                                                 ShaderCode code) {
  if (lost() || !layout) return nullptr;
  DeviceHandles& h = *handles_;
  ScopedShaderModule module;
  if (!make_shader_module(h, code, module)) return nullptr;
  auto pipeline = std::shared_ptr<ComputePipeline>(new ComputePipeline());
  // Set before any Vulkan object is stored in the pipeline, because its destructor releases
  // nothing without the handles.
  pipeline->handles_ = handles_;
  pipeline->bind_layout_ = layout;
  if (!make_pipeline_layout(h, *layout, layout->layout_, pipeline->pipeline_layout_)) return nullptr;
  VkComputePipelineCreateInfo info{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
  info.stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
  info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
  info.stage.module = module.module;
  // The name must match an entry point inside the SPIR-V module.
  info.stage.pName = code.entry;
  info.layout = pipeline->pipeline_layout_;
  if (!h.check(vkCreateComputePipelines(h.device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline->pipeline_))) {
    pipeline->pipeline_ = VK_NULL_HANDLE;
    return nullptr;
  }
  // Named only once the handle exists.
  h.label(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<uint64_t>(pipeline->pipeline_), label);
  return pipeline;
}

// Makes a pipeline for one colour target, with triangles built from at most one per-instance
// buffer. The fixed choices below have to agree with what Encoder::draw checks and binds. Failure
// returns null and releases whatever was made, as for compute.
std::shared_ptr<RenderPipeline> Device::create_render_pipeline(const RenderPipelineDesc& desc) {
  const DeviceLimits& limits = kDeviceLimits;
  // Both limits apply: the number of attributes, and the stride at 16 bytes each, so 3 attributes
  // take 48.
  if (lost() || !desc.bind_layout || desc.instance_attributes > limits.max_vertex_attributes ||
      desc.instance_attributes * 16 > limits.max_vertex_stride)
    return nullptr;
  // Only the two 8-bit RGBA orders can be drawn to; any other target format is refused before
  // anything is created.
  if (desc.target != TextureFormat::Rgba8Unorm && desc.target != TextureFormat::Bgra8Unorm) return nullptr;
  DeviceHandles& h = *handles_;
  // A pipeline needs a render pass to be made against. The one for clearing also serves passes
  // that load, since Vulkan's compatibility rules ignore load operations and layouts and look at
  // format and sample count.
  const VkRenderPass render_pass = h.render_pass(desc.target, false);
  if (!render_pass) return nullptr;
  ScopedShaderModule vertex, fragment;
  // If the fragment module fails, the vertex module already made is destroyed by its own scope.
  if (!make_shader_module(h, desc.vertex, vertex) || !make_shader_module(h, desc.fragment, fragment)) return nullptr;
  auto pipeline = std::shared_ptr<RenderPipeline>(new RenderPipeline());
  pipeline->handles_ = handles_;
  pipeline->bind_layout_ = desc.bind_layout;
  // Encoder::draw compares the format with the pass's target and derives the instance stride from
  // the attribute count, so both must equal what the pipeline is built with.
  pipeline->target_ = desc.target;
  pipeline->instance_attributes_ = desc.instance_attributes;
  if (!make_pipeline_layout(h, *desc.bind_layout, desc.bind_layout->layout_, pipeline->pipeline_layout_))
    return nullptr;

  VkPipelineShaderStageCreateInfo stages[2] = {{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO},
                                               {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO}};
  stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  stages[0].module = vertex.module;
  stages[0].pName = desc.vertex.entry;
  stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
  stages[1].module = fragment.module;
  stages[1].pName = desc.fragment.entry;

  // One instance-rate buffer of float32x4 attributes at locations 0 … N − 1.
  VkVertexInputBindingDescription instance_binding{0, 16 * desc.instance_attributes, VK_VERTEX_INPUT_RATE_INSTANCE};
  // The create call reads this array through a pointer, so it must stay alive and unchanged until
  // then. Attribute 2 gets location 2 at byte offset 32.
  std::vector<VkVertexInputAttributeDescription> attributes;
  for (uint32_t i = 0; i < desc.instance_attributes; ++i)
    attributes.push_back({i, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 16 * i});
  VkPipelineVertexInputStateCreateInfo vertex_input{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
  // Without attributes the state stays empty, no vertex buffer is expected, and the vertex shader
  // has to work from its built-in indices and the bind group.
  if (desc.instance_attributes > 0) {
    vertex_input.vertexBindingDescriptionCount = 1;
    vertex_input.pVertexBindingDescriptions = &instance_binding;
    vertex_input.vertexAttributeDescriptionCount = static_cast<uint32_t>(attributes.size());
    vertex_input.pVertexAttributeDescriptions = attributes.data();
  }
  VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
  // Every three vertices form a separate triangle, so a rectangle takes a vertex count of 6.
  assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
  VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
  // Only the counts are fixed here; the rectangles are dynamic and come from begin_render_pass, so
  // one pipeline serves targets of any size.
  viewport.viewportCount = 1;
  viewport.scissorCount = 1;
  VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
  raster.polygonMode = VK_POLYGON_MODE_FILL;
  // Both faces are drawn, so the winding order of the triangles does not decide whether they show.
  raster.cullMode = VK_CULL_MODE_NONE;
  raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
  raster.lineWidth = 1.0f;
  VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
  multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
  VkPipelineColorBlendAttachmentState blend{};
  // Needed even without blending: the structure starts zeroed, and a zero mask would write no
  // channel at all.
  blend.colorWriteMask =
      VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
  // Expects colour not yet multiplied by alpha. A source of 1.0 with alpha 0.25 over an opaque 0.5
  // gives 1.0 * 0.25 + 0.5 * 0.75 = 0.625. Alpha uses a factor of one for the source, so the
  // result is 0.25 + 1.0 * 0.75 = 1.0 and an opaque target stays opaque.
  if (desc.alpha_blend) {
    blend.blendEnable = VK_TRUE;
    blend.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blend.colorBlendOp = VK_BLEND_OP_ADD;
    blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blend.alphaBlendOp = VK_BLEND_OP_ADD;
  }
  VkPipelineColorBlendStateCreateInfo blending{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
  blending.attachmentCount = 1;
  blending.pAttachments = &blend;
  // These two states must be set by the encoder before drawing; dropping one from the list would
  // require fixed rectangles in the viewport state.
  const VkDynamicState dynamic_states[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
  VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
  dynamic.dynamicStateCount = 2;
  dynamic.pDynamicStates = dynamic_states;

  // Holds pointers to the local structures above, which must all live until the create call
  // returns.
  VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
  info.stageCount = 2;
  info.pStages = stages;
  info.pVertexInputState = &vertex_input;
  info.pInputAssemblyState = &assembly;
  info.pViewportState = &viewport;
  info.pRasterizationState = &raster;
  info.pMultisampleState = &multisample;
  info.pColorBlendState = &blending;
  info.pDynamicState = &dynamic;
  info.layout = pipeline->pipeline_layout_;
  info.renderPass = render_pass;
  info.subpass = 0;
  if (!h.check(vkCreateGraphicsPipelines(h.device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline->pipeline_))) {
    pipeline->pipeline_ = VK_NULL_HANDLE;
    return nullptr;
  }
  h.label(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<uint64_t>(pipeline->pipeline_), desc.label);
  return pipeline;
}

}  // namespace gpu
