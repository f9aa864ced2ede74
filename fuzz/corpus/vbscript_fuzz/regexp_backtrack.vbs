Set re = New RegExp
re.Pattern = "^(\w+\s?)*$"
Do
x = re.Test(String(30, "a") & "!")
Loop
