// Placeholder object for a module that has no sources yet.
namespace { [[maybe_unused]] int yorb_empty_module; }
