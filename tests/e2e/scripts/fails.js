throw new Error('broken "quoted" \\ path');
