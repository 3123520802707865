// Texts of the toolbox itself.
resource 'STR ' (-16096, "Untitled") {
    "untitled";
};
