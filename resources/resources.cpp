// Keeps the built-in resources in a statically linked program: the resource data comes in
// through an object library that Qt links into every user of zarvo_resources.
