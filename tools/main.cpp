// The data tool's entry point (its commands land with the store).
int main() { return 0; }
