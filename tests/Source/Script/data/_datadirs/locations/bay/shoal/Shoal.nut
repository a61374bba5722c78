// The class is never closed: a syntax error on its last line.
class Shoal {
    constructor(level) {
        this.level = level;
    }
