On Error Resume Next
x = Eval(Replace(String(100000,"x"),"x","1+") & "1")
Execute "y = a" & Replace(String(200000,"x"),"x",".b")
Execute "y = a" & Replace(String(200000,"x"),"x","(1)")
x = Eval("1" & Replace(String(200000,"x"),"x","=1"))
ExecuteGlobal "Sub Never()" & vbCrLf & "x = 1" & Replace(String(300000,"x"),"x","+1") & vbCrLf & "End Sub"
