// The version the about box shows.
resource 'vers' (1) {
    major = 1;
    minor = 0;
    stage = development;
    short = "1.0d";
    long = "1.0d, The Brenvale";
};
